// Where the program's files go: beside a program folder it may write, in the
// user's XDG folders where it may not; read-only files beside the executable
// or in an installed copy's share folder.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/support/scratch_exe_dir.h"
#include "widgets/file_places.h"

namespace tavro::test {
namespace {

TEST(FilePlaces, WritableProgramFolderKeepsEverythingBesideIt) {
  const struct {
    const char* what;
    bool writable;
    UserFolders user;
    const char* settings;
    const char* data;
    bool beside;
  } cases[] = {
      {"writable folder, XDG named", true, {"/cfg", "/dat", "/home/op"}, "/opt/tavro/", "/opt/tavro/", true},
      {"read-only, XDG named", false, {"/cfg", "/dat", "/home/op"}, "/cfg/tavro/", "/dat/tavro/", false},
      {"read-only, XDG unset", false, {"", "", "/home/op"}, "/home/op/.config/tavro/",
       "/home/op/.local/share/tavro/", false},
      // Relative XDG paths are invalid and ignored.
      {"read-only, XDG relative", false, {"cfg", "./dat", "/home/op/"}, "/home/op/.config/tavro/",
       "/home/op/.local/share/tavro/", false},
      {"read-only, one XDG named", false, {"/cfg/", "", "/home/op"}, "/cfg/tavro/", "/home/op/.local/share/tavro/",
       false},
      // Nowhere else to go: the program folder, where a write then says why it failed.
      {"read-only, no home at all", false, {"", "", ""}, "/opt/tavro/", "/opt/tavro/", true},
      {"read-only, relative home", false, {"", "", "home"}, "/opt/tavro/", "/opt/tavro/", true},
  };
  for (const auto& c : cases) {
    const FilePlaces places = PlaceFiles(QStringLiteral("/opt/tavro"), c.writable, c.user);
    EXPECT_EQ(places.settings, QString::fromUtf8(c.settings)) << c.what;
    EXPECT_EQ(places.data, QString::fromUtf8(c.data)) << c.what;
    EXPECT_EQ(places.besideProgram, c.beside) << c.what;
  }
}

TEST(FilePlaces, ProgramFolderIsWritableByItsPermissionsNotUnderUsr) {
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  EXPECT_TRUE(ProgramFolderWritable(temp.path()));
  EXPECT_TRUE(ProgramFolderWritable(temp.path() + QStringLiteral("/")));
  // Made read-only: not written even by root, who could.
  ASSERT_TRUE(QFile::setPermissions(temp.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                     QFileDevice::ReadOther | QFileDevice::ExeOther));
  EXPECT_FALSE(ProgramFolderWritable(temp.path()));
  QFile::setPermissions(temp.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  // The system's packages own /usr, whoever runs the program.
  EXPECT_FALSE(ProgramFolderWritable(QStringLiteral("/usr/bin")));
  EXPECT_FALSE(ProgramFolderWritable(QStringLiteral("/usr/local/bin/")));
  EXPECT_FALSE(ProgramFolderWritable(temp.path() + QStringLiteral("/missing")));
}

void MakeDir(const QString& path) { ASSERT_TRUE(QDir().mkpath(path)) << path.toStdString(); }

TEST(FilePlaces, ResourcesBesideTheExecutableElseInTheShareFolder) {
  QTemporaryDir temp;
  const QString root = temp.path();
  // A build folder: style/ beside the executable.
  MakeDir(root + "/build/bin/style");
  EXPECT_EQ(ResourceDirFor(root + "/build/bin"), root + "/build/bin/");
  // An installed copy: <prefix>/bin and <prefix>/share/tavro/style.
  MakeDir(root + "/usr/bin");
  MakeDir(root + "/usr/share/tavro/style");
  EXPECT_EQ(ResourceDirFor(root + "/usr/bin/"), root + "/usr/share/tavro/");
  // Both: beside wins, so a build or a portable copy uses its own skin.
  MakeDir(root + "/usr/bin/style");
  EXPECT_EQ(ResourceDirFor(root + "/usr/bin/"), root + "/usr/bin/");
  // Neither: beside, where the missing file is then named.
  MakeDir(root + "/bare");
  EXPECT_EQ(ResourceDirFor(root + "/bare"), root + "/bare/");
}

// The running program's places follow exe_dir() and the environment.
TEST(FilePlaces, RunningProgramMakesTheUsersFoldersForAReadOnlyProgramFolder) {
  const ScratchUserFolders user;
  const ScratchExeDir program;
  EXPECT_EQ(settingsDir(), program.path());
  EXPECT_EQ(dataDir(), program.path());
  EXPECT_TRUE(filePlaces().besideProgram);

  program.SetReadOnly(true);
  EXPECT_FALSE(filePlaces().besideProgram);
  EXPECT_EQ(settingsDir(), user.config());
  EXPECT_EQ(dataDir(), user.data());
  EXPECT_TRUE(QFileInfo(settingsDir()).isDir());
  EXPECT_TRUE(QFileInfo(dataDir()).isDir());
  // The resources stay where they are.
  EXPECT_EQ(resourceDir(), program.path());

  program.SetReadOnly(false);
  EXPECT_EQ(dataDir(), program.path());
}

}  // namespace
}  // namespace tavro::test
