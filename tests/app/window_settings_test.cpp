// "Setting.ini" as the main window loads and saves it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include "app/settings/vx_ini.h"
#include "app/settings/window_settings.h"
#include "link/fast_mode.h"
#include "link/port_names.h"
#include "procedures/stage_settings.h"
#include "tests/app/app_fixture.h"
#include "widgets/main_window_handles.h"
#include "widgets/skin.h"

namespace tavro::test {
namespace {

// Stored reads from the file on disk through a fresh vx_ini, so a test sees what was saved rather
// than what the window shows. A missing key reads as "<absent>".
class WindowSettingsTest : public MainWindowTest {
 protected:
  QString Stored(const QString& section, const QString& key) const {
    return vx_ini(exeDir->settingsPath()).Read(section, key, QStringLiteral("<absent>"));
  }
  // A shorthand for keys in the TAVRO section.
  QString Stored(const QString& key) const { return Stored(QStringLiteral("TAVRO"), key); }
};

// Without a file, the window starts with id 1, 9600 baud, COM1, Motor Offset 225, no table type
// and a 6000 travel limit. Building it neither creates the file nor raises a message.
TEST_F(WindowSettingsTest, WithoutAFileTheWindowKeepsItsDefaults) {
  Build();
  EXPECT_EQ(mainWindow().id_field->text(), QStringLiteral("1"));
  EXPECT_EQ(mainWindow().baud_box->currentText(), QStringLiteral("9600"));
  EXPECT_EQ(mainWindow().port_box->currentText(), QStringLiteral("COM1"));
  EXPECT_EQ(Field(53).text(), QStringLiteral("225"));
  EXPECT_EQ(Choice(15).combo->currentIndex(), -1);
  EXPECT_EQ(stageSettings().travel_limit, 6000.0f);
  EXPECT_FALSE(QFile::exists(exeDir->settingsPath()));
  EXPECT_TRUE(messages->messages.empty());
}

// "LINE" / "FastMode": fast mode only for "ON"; the window says so while it
// is on.
TEST_F(WindowSettingsTest, FastModeIsASettingOfItsOwnAndTheWindowShowsIt) {
  // Only "ON" switches fast mode on, matched without regard to case or surrounding spaces. "OFF",
  // "1", an empty value and a missing file all mean off.
  const struct {
    const char* value;
    bool on;
  } cases[] = {{"ON", true}, {" on ", true}, {"OFF", false}, {"1", false}, {"", false}};
  for (const auto& c : cases) {
    vx_ini settings(exeDir->settingsPath());
    settings.Write(QStringLiteral("LINE"), QStringLiteral("FastMode"), QString::fromUtf8(c.value));
    EXPECT_EQ(FastModeSetting(vx_ini(exeDir->settingsPath())), c.on) << c.value;
  }
  EXPECT_FALSE(FastModeSetting(vx_ini(exeDir->path() + "none.ini")));

  // The badge exists, is visible and reads "FAST MODE" only while fast mode is on. Each build is
  // torn down before the next one.
  for (const bool on : {false, true}) {
    SetFastMode(on);
    Build();
    QLabel* badge = form->findChild<QLabel*>(QStringLiteral("fast_mode_badge"));
    EXPECT_EQ(badge != nullptr && badge->isVisible() && badge->text() == "FAST MODE", on);
    Destroy();
  }
  // Fast mode is switched back off so that it does not carry into later tests.
  SetFastMode(false);
}

TEST_F(WindowSettingsTest, SaveWritesEveryKeyInOrderAndLoadBringsThemBack) {
  Build();
  // Each field from 53 to 75 gets "v" plus its number, so the file shows which field wrote each
  // key. Field 54 is skipped because the probe length must be a whole number.
  for (int k = 53; k <= 75; ++k) {
    if (k != 54) Field(k).setText(QStringLiteral("v%1").arg(k));
  }
  Field(54).setText(QStringLiteral("6000"));  // the tolerance follows...
  // setText still works on the locked field; read-only blocks only the operator's typing.
  Field(66).setText(QStringLiteral("v66"));   // ...until set by hand
  Choice(15).combo->setCurrentIndex(1);
  Choice(16).combo->setCurrentIndex(4);
  // No selection is saved as -1, as the check below shows.
  Choice(17).combo->setCurrentIndex(-1);
  Choice(18).combo->setCurrentIndex(14);
  mainWindow().id_field->setText(QStringLiteral("7"));
  // The port and baud lists accept text that is not among their items.
  mainWindow().port_box->setEditText(QStringLiteral("COM12"));
  mainWindow().baud_box->setEditText(QStringLiteral("19200"));
  // Tearing the window down is what saves the settings.
  Destroy();
  ASSERT_TRUE(messages->messages.empty());

  const QString file = exeDir->ReadSettings();
  // Delay Time holds v68 and Interval holds v65, yet they sit among the earlier fields. Later
  // fields write those keys again, and a rewritten key keeps its first place.
  EXPECT_TRUE(file.startsWith(QStringLiteral("[TAVRO]\nMotor Offset=v53\nProbe Length=6000\n"
                                             "Low Point=v55\nHigh Point=v56\nDelay Time=v68\n"
                                             "Move To=v58\n\"\"=v59\nDistance=v60\nInterval=v65\n")))
      << file.toStdString();
  EXPECT_TRUE(file.contains(QStringLiteral("產品名稱=v70\n")));
  // Choice indexes are saved as numbers, followed by id, port and baudrate.
  EXPECT_TRUE(file.contains(QStringLiteral("Table Type=1\nMotor Port=4\nOutput Select=-1\n"
                                           "HP Port=14\nid=7\nport=COM12\nbaudrate=19200\n")));
  // The INTERNET section comes last, and its status is written as CLOSE on teardown.
  EXPECT_TRUE(file.endsWith(QStringLiteral("[INTERNET]\nSTATUS=CLOSE\n")));

  Build();
  // The shared keys bring the later field's value into both fields.
  EXPECT_EQ(Field(61).text(), QStringLiteral("v65"));
  EXPECT_EQ(Field(65).text(), QStringLiteral("v65"));
  EXPECT_EQ(Field(68).text(), QStringLiteral("v68"));
  EXPECT_EQ(Field(59).text(), QStringLiteral("v59"));
  // The saved tolerance wins over the 6.000 computed from length 6000, and the field stays locked.
  EXPECT_EQ(Field(66).text(), QStringLiteral("v66"));  // loaded after the computed one
  EXPECT_TRUE(Field(66).edit->isReadOnly());
  EXPECT_EQ(Field(73).text(), QStringLiteral("v73"));
  // Fields 55-58 always start with their fixed values.
  EXPECT_EQ(Field(55).text(), QStringLiteral("1000"));
  EXPECT_EQ(Field(56).text(), QStringLiteral("5000"));
  EXPECT_EQ(Field(57).text(), QStringLiteral("10000"));
  EXPECT_EQ(Field(58).text(), QStringLiteral("0"));
  EXPECT_EQ(Choice(15).combo->currentIndex(), 1);
  // Loading table type 1 also runs the travel-limit rule, which gives 4000.
  EXPECT_EQ(stageSettings().travel_limit, 4000.0f);
  EXPECT_EQ(Choice(16).combo->currentIndex(), 4);
  EXPECT_EQ(Choice(17).combo->currentIndex(), -1);
  EXPECT_EQ(Choice(18).combo->currentIndex(), 14);
  EXPECT_EQ(mainWindow().id_field->text(), QStringLiteral("7"));
  // Text that was typed outside the lists comes back as text.
  EXPECT_EQ(mainWindow().port_box->currentText(), QStringLiteral("COM12"));
  EXPECT_EQ(mainWindow().baud_box->currentText(), QStringLiteral("19200"));
  EXPECT_TRUE(messages->messages.empty());
}

// Loading stops at the Table Type key that is not a number and raises one message. Keys read
// before it (Motor Offset, and field 75's key) are loaded. Keys after it (Motor Port, id, port and
// baudrate) keep their defaults, and the travel limit stays 6000.
TEST_F(WindowSettingsTest, TableTypeThatIsNoNumberStopsTheLoad) {
  exeDir->WriteSettings(QStringLiteral(
      "[TAVRO]\nMotor Offset=300\n客戶名稱=ACME\nTable Type=abc\nMotor Port=3\n"
      "id=9\nport=COM5\nbaudrate=38400\n"));
  Build();
  EXPECT_EQ(messages->messages, std::vector<std::string>{"載入參數異常"});
  EXPECT_EQ(Field(53).text(), QStringLiteral("300"));
  EXPECT_EQ(Field(75).text(), QStringLiteral("ACME"));
  EXPECT_EQ(Choice(16).combo->currentIndex(), 0);  // not reached: still its start item
  EXPECT_EQ(mainWindow().id_field->text(), QStringLiteral("1"));
  EXPECT_EQ(mainWindow().port_box->currentText(), QStringLiteral("COM1"));
  EXPECT_EQ(mainWindow().baud_box->currentText(), QStringLiteral("9600"));
  EXPECT_EQ(stageSettings().travel_limit, 6000.0f);
}

// Indexes outside a list, 99 and -1, leave no selection and raise no message. Table Type 2 gives
// 2000, Delay Time lands in field 68, and fields 55 and 58 keep their fixed values.
TEST_F(WindowSettingsTest, ValuesOutsideTheListsAreTakenAsTheyAre) {
  exeDir->WriteSettings(QStringLiteral(
      "[TAVRO]\nTable Type=2\nMotor Port=99\nHP Port=-1\nport=COM150\nbaudrate=250000\n"
      "Low Point=1\nHigh Point=2\nDelay Time=3\nMove To=4\n"));
  Build();
  EXPECT_TRUE(messages->messages.empty());
  EXPECT_EQ(stageSettings().travel_limit, 2000.0f);
  EXPECT_EQ(Choice(16).combo->currentIndex(), -1);
  EXPECT_EQ(Choice(18).combo->currentIndex(), -1);
  EXPECT_EQ(mainWindow().port_box->currentText(), QStringLiteral("COM150"));
  EXPECT_EQ(mainWindow().baud_box->currentText(), QStringLiteral("250000"));
  EXPECT_EQ(Field(55).text(), QStringLiteral("1000"));
  EXPECT_EQ(Field(58).text(), QStringLiteral("0"));
  EXPECT_EQ(Field(68).text(), QStringLiteral("3"));
}

// A loaded probe length goes through the same rule as typed input: "12.5" raises the message and
// leaves the tolerance unlocked.
TEST_F(WindowSettingsTest, ProbeLengthInTheFileIsCheckedWhileLoading) {
  exeDir->WriteSettings(QStringLiteral("[TAVRO]\nProbe Length=12.5\n"));
  Build();
  EXPECT_EQ(messages->messages, std::vector<std::string>{"數值異常"});
  EXPECT_FALSE(Field(66).edit->isReadOnly());

  Destroy();
  messages->messages.clear();
  exeDir->WriteSettings(QStringLiteral("[TAVRO]\nProbe Length=8000\n"));
  Build();
  EXPECT_TRUE(messages->messages.empty());
  // The saved (empty) tolerance replaces the computed one a moment later.
  EXPECT_EQ(Field(66).text(), QString());
  EXPECT_TRUE(Field(66).edit->isReadOnly());
}

// Building does not rewrite STATUS, so OPEN stays in the file while the window lives; teardown
// writes CLOSE.
TEST_F(WindowSettingsTest, StatusOpenLastsUntilTheWindowIsTornDown) {
  exeDir->WriteSettings(QStringLiteral("[INTERNET]\nSTATUS=OPEN\n"));
  Build();
  EXPECT_EQ(Stored(QStringLiteral("INTERNET"), QStringLiteral("STATUS")), QStringLiteral("OPEN"));
  Destroy();
  EXPECT_EQ(Stored(QStringLiteral("INTERNET"), QStringLiteral("STATUS")), QStringLiteral("CLOSE"));
}

TEST_F(WindowSettingsTest, ReadOnlyFileShowsSaveErrorAndKeepsTheFile) {
  const QString original = QStringLiteral("[TAVRO]\nMotor Offset=300\n");
  exeDir->WriteSettings(original);
  ASSERT_TRUE(QFile::setPermissions(exeDir->settingsPath(), QFileDevice::ReadOwner));
  Build();
  Field(53).setText(QStringLiteral("400"));
  Destroy();
  // The failed save raises one message and leaves the file byte for byte.
  EXPECT_EQ(messages->messages, std::vector<std::string>{"儲存參數異常"});
  EXPECT_EQ(exeDir->ReadSettings(), original);
  // Write permission is given back so the test folder can be cleaned up.
  QFile::setPermissions(exeDir->settingsPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// "Setting.ini" damaged on the disk: cut short, overwritten in part with
// zero and binary bytes, grown beyond any settings, or a folder in its
// place. The window starts with what it can read, says so when it can tell
// the file is damaged, and keeps every setting the file still holds.
TEST_F(WindowSettingsTest, ADamagedSettingsFileIsSaidAndLosesNothing) {
  const QByteArray head = "[TAVRO]\nMotor Offset=300\n";
  const QByteArray ports = "[PORTS]\nCOM7=/dev/ttyUSB7\n";
  // The damaged file holds the head, 4096 zero bytes, an id line, 512 generated bytes, a newline
  // and then the PORTS section.
  QByteArray binary = head + QByteArray(4096, '\0') + "id=7\n";
  for (int i = 0; i < 512; ++i) binary += static_cast<char>((i * 151) & 0xFF);
  binary += "\n" + ports;
  // Comment lines are added until the file is just past vx_ini::kMostSettingsBytes.
  QByteArray enormous = head + ports;
  while (enormous.size() <= vx_ini::kMostSettingsBytes) enormous += "; " + QByteArray(78, 'x') + "\n";
  // Cut files load what they hold without a message. The binary file is reported on load, keeps
  // Motor Offset 300, and is then saved. The oversized file is not read at all (225) and is never
  // overwritten, so both messages appear. A folder only fails on save.
  const struct {
    const char* what;
    QByteArray bytes;  // empty: a folder named "Setting.ini"
    std::vector<std::string> messages;
    const char* logged;       // the log's reason, or null
    const char* motorOffset;  // field 53 after the start
    bool keptWhole;           // the save at the end leaves the file byte for byte
  } cases[] = {
      {"cut in a line", head + "id=7\nport=CO", {}, nullptr, "300", false},
      {"cut in a section's name", head + ports + "[LI", {}, nullptr, "300", false},
      {"zero and binary bytes", binary, {"載入參數異常"}, "holds bytes that are not text", "300", false},
      {"beyond any settings", enormous, {"載入參數異常", "儲存參數異常"}, "too large", "225", true},
      {"a folder in its place", {}, {"儲存參數異常"}, nullptr, "225", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    messages->messages.clear();
    // Both a file and a folder from the previous case are removed first.
    QFile::remove(exeDir->settingsPath());
    QDir(exeDir->settingsPath()).removeRecursively();
    if (c.bytes.isEmpty()) {
      ASSERT_TRUE(QDir().mkpath(exeDir->settingsPath()));
    } else {
      QFile file(exeDir->settingsPath());
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      ASSERT_EQ(file.write(c.bytes), c.bytes.size());
    }

    Build();
    EXPECT_EQ(Field(53).text(), QString::fromUtf8(c.motorOffset));
    const QString log = mainWindow().log_box->lines().join('\n');
    // When a reason is expected, the log must also name the settings path.
    if (c.logged != nullptr) {
      EXPECT_TRUE(log.contains(QString::fromUtf8(c.logged))) << log.toStdString();
      EXPECT_TRUE(log.contains(exeDir->settingsPath())) << log.toStdString();
    }
    // The program goes on: a field takes a new value and the window closes.
    Field(60).setText(QStringLiteral("1234"));
    Destroy();
    // Load and save messages are compared together, in the order they were raised.
    EXPECT_EQ(messages->messages, c.messages);

    if (c.bytes.isEmpty()) {
      EXPECT_TRUE(QFileInfo(exeDir->settingsPath()).isDir());
      continue;
    }
    QFile file(exeDir->settingsPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray after = file.readAll();
    if (c.keptWhole) {
      EXPECT_TRUE(after == c.bytes);
      continue;
    }
    // Saved: the new value, and whatever the file held that the window does
    // not write.
    EXPECT_EQ(Stored(QStringLiteral("TAVRO"), QStringLiteral("Distance")), QStringLiteral("1234"));
    // PORTS entries survive the save only where the whole PORTS text was in the file; the file cut
    // in a line never held them.
    if (c.bytes.contains(ports)) {
      EXPECT_EQ(Stored(QStringLiteral("PORTS"), QStringLiteral("COM7")), QStringLiteral("/dev/ttyUSB7"));
    }
  }
  // The folder case is cleaned up so that no folder is left in the settings file's place.
  QDir(exeDir->settingsPath()).removeRecursively();
}

// An installed copy: the site's file beside the executable is read first, the
// user's own file over it, and only the user's is written.
TEST_F(WindowSettingsTest, AReadOnlyProgramFolderKeepsTheSettingsInTheUsersFolder) {
  // `user` gives the user's config folder, where the window's own file is checked below.
  const ScratchUserFolders user;
  const QString site = QStringLiteral("[TAVRO]\nMotor Offset=300\nHP Port=3\n[INTERNET]\nSTATUS=OPEN\n");
  exeDir->WriteSettings(site);
  // The program folder is made read-only, so the save cannot go beside the executable.
  exeDir->SetReadOnly(true);
  Build();
  EXPECT_EQ(Field(53).text(), QStringLiteral("300"));
  EXPECT_EQ(Choice(18).combo->currentIndex(), 3);
  Field(53).setText(QStringLiteral("400"));
  Destroy();
  // Saving to the user's folder raises no save error, and the site's file stays byte for byte.
  EXPECT_TRUE(messages->messages.empty());
  EXPECT_EQ(exeDir->ReadSettings(), site);
  const vx_ini own(user.config() + QStringLiteral("Setting.ini"));
  EXPECT_EQ(own.Read(QStringLiteral("TAVRO"), QStringLiteral("Motor Offset"), {}), QStringLiteral("400"));
  // The user's file gets the new Motor Offset and STATUS=CLOSE, while the site's file keeps OPEN.
  EXPECT_EQ(own.Read(QStringLiteral("INTERNET"), QStringLiteral("STATUS"), {}), QStringLiteral("CLOSE"));

  Build();
  // The user's 400 overrides the site's 300 on the next build, and HP Port 3 is still selected.
  EXPECT_EQ(Field(53).text(), QStringLiteral("400"));
  EXPECT_EQ(Choice(18).combo->currentIndex(), 3);
}

// A build that stopped before it read the settings has not every control
// to save: tearing it down leaves the file as it was, or absent.
TEST_F(WindowSettingsTest, ABuildStoppedByAMissingBitmapSavesNothing) {
  // Without this bitmap, FormCreate throws EFOpenError before any settings are read.
  RemoveSkinBitmap(*exeDir, QStringLiteral("arrow.bmp"));  // the choices' drop arrow
  for (const bool withFile : {false, true}) {
    SCOPED_TRACE(withFile ? "with a file" : "without a file");
    const QString original = QStringLiteral("[INTERNET]\nSTATUS=OPEN\n[TAVRO]\nMotor Offset=300\n");
    if (withFile) exeDir->WriteSettings(original);
    form = std::make_unique<TForm1>();
    EXPECT_THROW(form->FormCreate(), EFOpenError);
    // The first choice was never created, which shows the build stopped early.
    EXPECT_EQ(mainWindow().param_choices[0], nullptr);
    // Teardown is still called, as it would be after a failed start, and it must not save.
    form->FormDestroy();
    form.reset();
    if (withFile) {
      EXPECT_EQ(exeDir->ReadSettings(), original);
    } else {
      EXPECT_FALSE(QFile::exists(exeDir->settingsPath()));
    }
  }
  // Neither case raises a message.
  EXPECT_TRUE(messages->messages.empty());
}

TEST_F(WindowSettingsTest, PortsSectionNamesTheDevicesBehindThePortNames) {
  exeDir->WriteSettings(QStringLiteral(
      "[PORTS]\nCOM1=/dev/ttyUSB0\ncom7 = /dev/serial/by-id/meter\nLPT1=/dev/lp0\nCOM2=\n"));
  // The port names are loaded before the window is built, as at start-up.
  LoadPortNames(vx_ini(exeDir->settingsPath()));  // at start-up
  Build();
  // Keys are matched without regard to case or surrounding spaces ("com7 = ..."). COM2's empty
  // value falls back to /dev/ttyS1.
  EXPECT_EQ(ResolvePortName("COM1"), "/dev/ttyUSB0");
  EXPECT_EQ(ResolvePortName("COM7"), "/dev/serial/by-id/meter");
  EXPECT_EQ(ResolvePortName("COM2"), "/dev/ttyS1");
  // The save on teardown keeps the PORTS section that the window does not edit.
  Destroy();
  // Saving keeps the section.
  EXPECT_TRUE(exeDir->ReadSettings().contains(QStringLiteral("COM1=/dev/ttyUSB0")));
}

}  // namespace
}  // namespace tavro::test
