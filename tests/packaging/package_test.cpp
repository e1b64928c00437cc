// The Debian package as a factory's IT department gets it: what it declares,
// what lintian says of it, the files it holds, and the tool taken out of it
// run as an installed copy, whose folder nobody writes: the settings, the
// records and a saved export land in the user's XDG folders.
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "records/recorder/station.h"
#include "records/store/local_store.h"
#include "reports/report_names.h"
#include "tests/connection/bench_fixture.h"
#include "widgets/file_places.h"
#include "widgets/main_window_handles.h"
#include "widgets/skin.h"
#include "widgets/window_controls.h"

namespace tavro::test {
namespace {

// The package Package.Build made for this version.
QString DebPath() {
  const QDir dir(QStringLiteral(TAVRO_TEST_DEB_DIR));
  const QStringList debs = dir.entryList({QStringLiteral("tavro_%1_*.deb").arg(ProgramVersion())}, QDir::Files);
  return debs.size() == 1 ? dir.filePath(debs.first()) : QString();
}

struct Ran {
  int exitCode = -1;
  QString out;
  QString err;
};

Ran RunTool(const QString& program, const QStringList& arguments,
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  Ran ran;
  if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
    process.kill();
    process.waitForFinished();
    ran.err = QStringLiteral("did not end by itself");
    return ran;
  }
  ran.exitCode = process.exitCode();
  ran.out = QString::fromUtf8(process.readAllStandardOutput());
  ran.err = QString::fromUtf8(process.readAllStandardError());
  return ran;
}

constexpr QFileDevice::Permissions kReadOnlyFolder = QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                     QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                     QFileDevice::ReadOther | QFileDevice::ExeOther;

// The package's files in a scratch folder, as dpkg would place them under /.
class ExtractedPackage {
 public:
  ExtractedPackage() {
    deb_ = DebPath();
    if (deb_.isEmpty()) return;
    const Ran ran = RunTool(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb_, dir_.path()});
    extracted_ = ran.exitCode == 0;
  }
  ~ExtractedPackage() { QFile::setPermissions(bin(), kReadOnlyFolder | QFileDevice::WriteOwner); }
  ExtractedPackage(const ExtractedPackage&) = delete;
  ExtractedPackage& operator=(const ExtractedPackage&) = delete;

  bool ok() const { return extracted_; }
  const QString& deb() const { return deb_; }
  QString root() const { return dir_.path() + QStringLiteral("/"); }
  QString bin() const { return root() + QStringLiteral("usr/bin"); }
  QString share() const { return root() + QStringLiteral("usr/share/tavro/"); }
  // As installed: the program's folder is nobody's to write, root's neither.
  void MakeProgramFolderReadOnly() const { ASSERT_TRUE(QFile::setPermissions(bin(), kReadOnlyFolder)); }

 private:
  QTemporaryDir dir_;
  QString deb_;
  bool extracted_ = false;
};

#define ASSERT_EXTRACTED(package) \
  ASSERT_TRUE((package).ok()) << "no package in " TAVRO_TEST_DEB_DIR " (Package.Build makes it)"

TEST(Package, DeclaresTheToolAndWhatItNeedsToRun) {
  const QString deb = DebPath();
  ASSERT_FALSE(deb.isEmpty()) << "no package in " TAVRO_TEST_DEB_DIR;
  const Ran fields = RunTool(QStringLiteral("dpkg-deb"),
                         {QStringLiteral("-f"), deb, QStringLiteral("Package"), QStringLiteral("Version"),
                          QStringLiteral("Depends")});
  ASSERT_EQ(fields.exitCode, 0) << fields.err.toStdString();
  EXPECT_TRUE(fields.out.contains(QStringLiteral("Package: tavro\n"))) << fields.out.toStdString();
  // The version every recorded run carries.
  EXPECT_TRUE(fields.out.contains(QStringLiteral("Version: %1\n").arg(ProgramVersion()))) << fields.out.toStdString();
  const QRegularExpression line(QStringLiteral("^Depends: (.*)$"), QRegularExpression::MultilineOption);
  const QString depends = line.match(fields.out).captured(1);
  ASSERT_FALSE(depends.isEmpty()) << fields.out.toStdString();
  // Linked (found by dpkg-shlibdeps) and loaded or started by name.
  for (const char* needed : {"libqt6widgets6", "libqt6charts6", "qt6-qpa-plugins", "libsqlite3-0", "libpq5",
                             "libxlsxwriter", "libreoffice-calc-nogui", "python3-uno", "fonts-noto-cjk"}) {
    EXPECT_TRUE(depends.contains(QLatin1String(needed))) << needed << " not in " << depends.toStdString();
  }
}

TEST(Package, LintianFindsNoErrorOrWarning) {
  const QString lintian = QStandardPaths::findExecutable(QStringLiteral("lintian"));
  if (lintian.isEmpty()) GTEST_SKIP() << "lintian is not installed (scripts/setup installs it)";
  const QString deb = DebPath();
  ASSERT_FALSE(deb.isEmpty());
  const Ran ran = RunTool(lintian, {QStringLiteral("--fail-on"), QStringLiteral("error,warning"), deb});
  EXPECT_EQ(ran.exitCode, 0) << ran.out.toStdString() << ran.err.toStdString();
}

TEST(Package, HoldsTheProgramsTheirFilesAndTheMenuEntry) {
  const ExtractedPackage package;
  ASSERT_EXTRACTED(package);
  const QString root = package.root();
  const QString templateName = kReportTemplate.mid(kReportTemplate.lastIndexOf('/') + 1);
  const struct {
    QString path;
    bool executable;
  } files[] = {
      {"usr/bin/tavro", true},
      {"usr/bin/tavro-sim", true},
      {"usr/share/tavro/office_bridge.py", true},
      {"usr/share/tavro/style/" + templateName, false},
      {"usr/share/applications/tavro.desktop", false},
      {"usr/share/icons/hicolor/scalable/apps/tavro.svg", false},
      {"usr/share/man/man1/tavro.1.gz", false},
      {"usr/share/man/man1/tavro-sim.1.gz", false},
      {"usr/share/doc/tavro/copyright", false},
  };
  for (const auto& file : files) {
    const QFileInfo info(root + file.path);
    EXPECT_TRUE(info.isFile()) << file.path.toStdString();
    EXPECT_EQ(info.isExecutable(), file.executable) << file.path.toStdString();
  }
  // The programs alone: no test or benchmark came along.
  EXPECT_EQ(QDir(package.bin()).entryList(QDir::Files), (QStringList{"tavro", "tavro-sim"}));
  // Every skin bitmap the build uses.
  const QString builtStyle = QCoreApplication::applicationDirPath() + QStringLiteral("/style");
  const QStringList bitmaps = QDir(builtStyle).entryList({QStringLiteral("*.bmp")}, QDir::Files);
  ASSERT_FALSE(bitmaps.isEmpty());
  EXPECT_EQ(QDir(package.share() + QStringLiteral("style")).entryList({QStringLiteral("*.bmp")}, QDir::Files),
            bitmaps);

  // The menu entry starts the tool with its icon; the desktop's own checker
  // agrees where it is installed.
  QFile desktop(root + QStringLiteral("usr/share/applications/tavro.desktop"));
  ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
  const QString entry = QString::fromUtf8(desktop.readAll());
  EXPECT_TRUE(entry.contains(QStringLiteral("\nExec=tavro\n")));
  EXPECT_TRUE(entry.contains(QStringLiteral("\nIcon=tavro\n")));
  EXPECT_TRUE(entry.contains(QStringLiteral("\nExec=tavro --simulated-bench\n")));
  const QString validate = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
  if (!validate.isEmpty()) {
    const Ran ran = RunTool(validate, {desktop.fileName()});
    EXPECT_EQ(ran.exitCode, 0) << ran.out.toStdString() << ran.err.toStdString();
    EXPECT_FALSE(ran.out.contains(QStringLiteral("error"))) << ran.out.toStdString();
  }
}

// The extracted tool run as the menu runs it, with nobody's right to write in
// its folder, offscreen.
class InstalledTool : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EXTRACTED(package);
    package.MakeProgramFolderReadOnly();
    environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), user.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), user.path() + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), user.path() + QStringLiteral("/data"));
  }
  QString tavro() const { return package.bin() + QStringLiteral("/tavro"); }
  QString config() const { return user.path() + QStringLiteral("/config/tavro/"); }
  QString data() const { return user.path() + QStringLiteral("/data/tavro/"); }

  // Starts the tool, waits until its window is built (the log's first
  // notes), then ends it as the session's end does (SIGTERM): the settings
  // are saved on the way out. The standard error it wrote.
  QString StartAndEnd(const QStringList& arguments, const QString& shownOnceBuilt) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setReadChannel(QProcess::StandardError);
    process.start(tavro(), arguments);
    QString err;
    for (int waited = 0; !err.contains(shownOnceBuilt) && waited < 30; ++waited) {
      process.waitForReadyRead(1000);
      err += QString::fromUtf8(process.readAllStandardError());
      if (process.state() == QProcess::NotRunning) break;
    }
    EXPECT_TRUE(err.contains(shownOnceBuilt)) << err.toStdString();
    process.terminate();
    EXPECT_TRUE(process.waitForFinished(30000));
    err += QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << err.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << err.toStdString();
    return err;
  }

  ExtractedPackage package;
  QTemporaryDir user;
  QProcessEnvironment environment;
};

TEST_F(InstalledTool, KeepsSettingsAndRecordsInTheUsersFoldersAndSaysWhere) {
  const Ran version = RunTool(tavro(), {QStringLiteral("--version")}, environment);
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_TRUE(version.out.startsWith(QStringLiteral("tavro %1 (build ").arg(ProgramVersion())))
      << version.out.toStdString();

  const QString settings = config() + QStringLiteral("Setting.ini");
  const QString where = QStringLiteral("Settings are kept in ") + settings;
  // A first start with no hardware: where the files go, and the simulated bench.
  QString err = StartAndEnd({}, where);
  EXPECT_TRUE(err.contains(QStringLiteral("saved under ") + data())) << err.toStdString();
  EXPECT_TRUE(err.contains(QStringLiteral("tavro --simulated-bench"))) << err.toStdString();
  EXPECT_TRUE(QFileInfo(settings).isFile());
  EXPECT_TRUE(QFileInfo(data() + QString::fromLatin1(kRecordsFileName)).isFile());

  // On the simulated bench, started as its menu action starts it.
  err = StartAndEnd({QStringLiteral("--simulated-bench")}, where);
  EXPECT_FALSE(err.contains(QStringLiteral("No hardware is named"))) << err.toStdString();
  EXPECT_FALSE(err.contains(QStringLiteral("no simulated bench"))) << err.toStdString();

  // The records' verbs read the user's database.
  const Ran list = RunTool(tavro(), {QStringLiteral("records"), QStringLiteral("list")}, environment);
  EXPECT_EQ(list.exitCode, 0) << list.err.toStdString();

  // Nothing was written beside the program.
  EXPECT_EQ(QDir(package.bin()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            (QStringList{"tavro", "tavro-sim"}));
}

// The window built from the package's skin, connecting to the simulated
// bench and saving an export, in a program folder of the installed layout.
class InstalledWindowTest : public ConnectionBenchTest {
 protected:
  void SetUp() override {
    ConnectionBenchTest::SetUp();
    ASSERT_EXTRACTED(package);
    package.MakeProgramFolderReadOnly();
    SetExeDir(package.bin());
  }

  ExtractedPackage package;
  ScratchUserFolders user;
};

TEST_F(InstalledWindowTest, ConnectsAndSavesAnExportInTheUsersDataFolder) {
  ASSERT_EQ(resourceDir(), package.share());
  Build();
  ASSERT_TRUE(messages->messages.empty());
  ConnectAndStopAfterOnePass();

  ClickButton(19);  // "Excel Save"
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form->Timer1.isActive() && ButtonCaption(19) == "Excel Save"; }, 20000));
  EXPECT_TRUE(messages->messages.empty());
  const QDir exports(user.data() + kExportFolder);
  const QStringList saved = exports.entryList({QStringLiteral("TEMP_*.xlsx")}, QDir::Files);
  ASSERT_EQ(saved.size(), 1) << saved.join(' ').toStdString();
  EXPECT_TRUE(mainWindow().log_box->lines().contains("Workbook saved: " + exports.filePath(saved.first())));

  Destroy();
  EXPECT_TRUE(QFileInfo(user.config() + QStringLiteral("Setting.ini")).isFile());
  EXPECT_EQ(QDir(package.bin()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            (QStringList{"tavro", "tavro-sim"}));
}

}  // namespace
}  // namespace tavro::test
