// vx_ini on its own: the file as the only state, UTF-8, the empty key, the
// order of keys, and writes that cannot reach the file.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/settings/vx_ini.h"

namespace tavro::test {
namespace {

// Each test works in a temporary folder of its own, and QTemporaryDir removes that folder when the
// fixture goes away.
class VxIniTest : public ::testing::Test {
 protected:
  // Gives the path of a file with this name inside the test's temporary folder.
  QString PathOf(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
  // Returns the whole file decoded as UTF-8. A file that cannot be opened yields an empty string,
  // so an absent file reads as "".
  QString FileText(const QString& path) const {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }
  // Replaces the file's bytes directly, without vx_ini, to stand for an edit made by hand. A
  // failed ASSERT here ends only this helper, not the calling test.
  void WriteFile(const QString& path, const QByteArray& bytes) const {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
  }

  QTemporaryDir dir;
};


// An ".ini" name stays as it is and ".exe" becomes ".ini". A name with no extension gets ".ini"
// appended even when a folder in its path contains a dot.
TEST_F(VxIniTest, ExtensionIsReplacedByIni) {
  EXPECT_EQ(WithIniExtension(QStringLiteral("/a/Setting.ini")), QStringLiteral("/a/Setting.ini"));
  EXPECT_EQ(WithIniExtension(QStringLiteral("/a/tavro.exe")), QStringLiteral("/a/tavro.ini"));
  EXPECT_EQ(WithIniExtension(QStringLiteral("/a.b/tavro")), QStringLiteral("/a.b/tavro.ini"));
}

// Reading from a missing file returns the given default, and neither the constructor nor the read
// creates the file.
TEST_F(VxIniTest, ReadsDefaultsWithoutCreatingTheFile) {
  const vx_ini ini(PathOf("Setting.ini"));
  EXPECT_FALSE(ini.FileExists());
  EXPECT_EQ(ini.Read("TAVRO", "id", "1"), QStringLiteral("1"));
  EXPECT_FALSE(QFile::exists(PathOf("Setting.ini")));
}

// Keys appear in the order they were first written. Writing a key again keeps its first place. The
// empty key is stored as a quoted pair of quotes, and UTF-8 keys and values come back unchanged.
TEST_F(VxIniTest, WritesUtf8KeysInOrderAndRereadsTheFileEveryTime) {
  vx_ini ini(PathOf("Setting.ini"));
  ini.Write("TAVRO", "Motor Offset", "225");
  ini.Write("TAVRO", "", "7");
  ini.Write("TAVRO", "產品名稱", "液位計");
  ini.Write("INTERNET", "STATUS", "CLOSE");
  ini.Write("TAVRO", "Motor Offset", "300");  // replaces, keeps its place
  // SkipEmptyParts drops blank lines, so any blank separators in the file do not affect the
  // comparison.
  const QStringList lines = FileText(ini.FileName()).split('\n', Qt::SkipEmptyParts);
  EXPECT_EQ(lines, (QStringList{"[TAVRO]", "Motor Offset=300", "\"\"=7", "產品名稱=液位計",
                                "[INTERNET]", "STATUS=CLOSE"}));
  EXPECT_EQ(ini.Read("TAVRO", "", "none"), QStringLiteral("7"));
  EXPECT_EQ(ini.Read("TAVRO", "產品名稱", ""), QStringLiteral("液位計"));

  // Someone edits the file: the next read sees it.
  WriteFile(ini.FileName(), "[INTERNET]\r\nSTATUS=OPEN\r\n");
  // CRLF line ends are read. The old Motor Offset key falls back to its default, which shows that
  // every read goes back to the file and nothing is cached.
  EXPECT_EQ(ini.Read("INTERNET", "STATUS", "CLOSE"), QStringLiteral("OPEN"));
  EXPECT_EQ(ini.Read("TAVRO", "Motor Offset", "gone"), QStringLiteral("gone"));
}

// Entries come back in file order, not sorted (COM3 before COM1). Spaces around "=" are trimmed,
// and an unknown section gives an empty list.
TEST_F(VxIniTest, ReadsSectionsInFileOrder) {
  WriteFile(PathOf("Setting.ini"), "[PORTS]\nCOM3=/dev/ttyUSB1\nCOM1 = /dev/ttyUSB0\n");
  const vx_ini ini(PathOf("Setting.ini"));
  const auto entries = ini.ReadSection("PORTS");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0], std::make_pair(QStringLiteral("COM3"), QStringLiteral("/dev/ttyUSB1")));
  EXPECT_EQ(entries[1], std::make_pair(QStringLiteral("COM1"), QStringLiteral("/dev/ttyUSB0")));
  EXPECT_TRUE(ini.ReadSection("NONE").empty());
}

TEST_F(VxIniTest, ReadOnlyFileRefusesWritesAndKeepsItsContents) {
  const QString path = PathOf("Setting.ini");
  WriteFile(path, "[TAVRO]\nid=5\n");
  // Removes write permission from the owner, so any write to the file must fail.
  ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
  vx_ini ini(path);
  // The failed write throws EIniFileError, leaves the file's bytes as they were, and reads keep
  // working afterwards.
  EXPECT_THROW(ini.Write("TAVRO", "id", "6"), EIniFileError);
  EXPECT_EQ(FileText(path), QStringLiteral("[TAVRO]\nid=5\n"));
  EXPECT_EQ(ini.Read("TAVRO", "id", ""), QStringLiteral("5"));
}

TEST_F(VxIniTest, ReadOnlyFolderRefusesANewFile) {
  const QString sub = PathOf("locked");
  ASSERT_TRUE(QDir().mkpath(sub));
  // The folder may be listed and entered but not written to, so no new file can be created in it.
  ASSERT_TRUE(QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  vx_ini ini(sub + QStringLiteral("/Setting.ini"));
  EXPECT_THROW(ini.Write("TAVRO", "id", "6"), EIniFileError);
  EXPECT_FALSE(ini.FileExists());
  // Write permission is given back so that QTemporaryDir can remove the folder.
  QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(VxIniTest, WritesIntoAnExistingFileOfAReadOnlyFolder) {
  const QString sub = PathOf("locked");
  ASSERT_TRUE(QDir().mkpath(sub));
  const QString path = sub + QStringLiteral("/Setting.ini");
  WriteFile(path, "[TAVRO]\nid=5\n");
  ASSERT_TRUE(QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  vx_ini ini(path);
  // Changing a file that already exists succeeds even though the folder refuses new entries.
  ini.Write("TAVRO", "id", "6");
  EXPECT_EQ(ini.Read("TAVRO", "id", ""), QStringLiteral("6"));
  QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The site's file beside an installed executable under the user's own: read
// first, overridden key by key, never written.
TEST_F(VxIniTest, DefaultsFileIsReadFirstAndNeverWritten) {
  const QString site = PathOf("site.ini");
  const QByteArray siteText = "[PORTS]\nCOM1=/dev/ttyUSB0\nCOM3=/dev/ttyUSB2\n[TAVRO]\nid=5\n";
  WriteFile(site, siteText);
  // The second path is the site's defaults file. FileExists is true when only that file is
  // present.
  vx_ini ini(PathOf("Setting.ini"), site);
  EXPECT_TRUE(ini.FileExists());
  EXPECT_EQ(ini.Read("TAVRO", "id", ""), QStringLiteral("5"));

  // Writes go only to the user's file. That file holds just the written keys, in the order
  // written, while the site's bytes stay the same.
  ini.Write("TAVRO", "id", "6");
  ini.Write("PORTS", "COM3", "/dev/ttyACM0");
  EXPECT_EQ(FileText(site).toUtf8(), siteText);
  EXPECT_EQ(FileText(ini.FileName()).split('\n', Qt::SkipEmptyParts),
            (QStringList{"[TAVRO]", "id=6", "[PORTS]", "COM3=/dev/ttyACM0"}));
  EXPECT_EQ(ini.Read("TAVRO", "id", ""), QStringLiteral("6"));
  // A section merges both files: COM1 comes from the site's file and COM3 from the user's
  // override, in the site's order.
  const auto ports = ini.ReadSection("PORTS");
  const std::vector<std::pair<QString, QString>> expected{{"COM1", "/dev/ttyUSB0"}, {"COM3", "/dev/ttyACM0"}};
  EXPECT_EQ(ports, expected);

  // Without the site's file the user's stands alone; the same path twice is one file.
  QFile::remove(site);
  // With the site's file removed, only the user's single COM3 entry remains.
  EXPECT_EQ(ini.ReadSection("PORTS").size(), 1u);
  // Passing the same path twice behaves as one file: a write is read straight back.
  vx_ini same(PathOf("Setting.ini"), PathOf("Setting.ini"));
  same.Write("TAVRO", "id", "7");
  EXPECT_EQ(same.Read("TAVRO", "id", ""), QStringLiteral("7"));
  // When neither file exists, there is no file.
  EXPECT_FALSE(vx_ini(PathOf("none.ini"), PathOf("absent.ini")).FileExists());
}

// The records server's connection may carry its password: a file that
// holds it is readable by its owner only, made so by the write that puts it
// there and, for a file written by hand, at the start.
TEST_F(VxIniTest, AFileHoldingTheServersConnectionIsTheOwnersAlone) {
  const QString path = PathOf("Setting.ini");
  // Yields the group-read and other-read bits; zero means only the owner can read the file.
  const auto mode = [&] { return QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther); };
  vx_ini ini(path);
  ini.Write("PORTS", "COM1", "/dev/ttyUSB0");
  EXPECT_NE(mode(), 0);  // nothing secret: readable as any settings file
  QString problem;
  // ProtectSecrets succeeds on a file without the server key and leaves its permissions as they
  // were.
  EXPECT_TRUE(ini.ProtectSecrets(&problem));
  EXPECT_NE(mode(), 0);
  // Writing the server's connection is what restricts the file to its owner, and the other keys
  // stay readable through vx_ini.
  ini.Write("RECORDS", "SERVER", "host=line password=secret");
  EXPECT_EQ(mode(), 0);
  EXPECT_EQ(ini.Read("PORTS", "COM1", ""), "/dev/ttyUSB0");

  // Widening the permissions again stands for a file written by hand. ProtectSecrets then narrows
  // them and reports through `problem` if it could not.
  ASSERT_TRUE(QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadGroup | QFileDevice::ReadOther));
  EXPECT_TRUE(ini.ProtectSecrets(&problem)) << problem.toStdString();
  EXPECT_EQ(mode(), 0);
  EXPECT_EQ(ini.Read("RECORDS", "SERVER", ""), "host=line password=secret");
}

}  // namespace
}  // namespace tavro::test
