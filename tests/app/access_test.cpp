// The hidden gesture, the access codes and the rebuild into the
// engineering layout.
#include <QTest>

#include "app/access/tform3.h"
#include "app/rules/access_codes.h"
#include "app/rules/access_gesture.h"
#include "app/settings/vx_ini.h"
#include "app/shell/shell_state.h"
#include "tests/app/app_fixture.h"
#include "widgets/main_window_handles.h"

namespace tavro::test {
namespace {

// Fixture that builds the main window, then an access dialog on the form, and registers that
// dialog with the form; TearDown destroys the dialog before the base fixture's own teardown runs.
class AccessTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    Build();
    dialog = std::make_unique<TForm3>(*form);
    form->SetAccessDialog(dialog.get());
  }
  void TearDown() override {
    dialog.reset();
    MainWindowTest::TearDown();
  }

  // Ctrl goes down first, then K with Ctrl held, both as key presses to the ID field.
  void PressCtrlK() {
    QLineEdit* id = mainWindow().id_field;
    SendKey(id, true, Qt::Key_Control, Qt::ControlModifier);
    SendKey(id, true, Qt::Key_K, Qt::ControlModifier, QStringLiteral("\x0b"));
  }
  // The gesture opens the dialog only while the port box reads COM62, so the port is set before
  // the keys are sent.
  void OpenDialog() {
    mainWindow().port_box->setEditText(QStringLiteral("COM62"));
    PressCtrlK();
    ASSERT_TRUE(dialog->isVisible());
  }
  void EnterCode(const QString& code) { dialog->code_field->setText(code); }
  void ClickOk() { dialog->ok_button->caption->click(); }

  std::unique_ptr<TForm3> dialog;
};

TEST_F(AccessTest, CtrlKWithCom62OpensTheDialog) {
  mainWindow().id_field->setText(QStringLiteral("12"));
  // With the cursor at the start, any edit the K press made would show in the text checked at the
  // end.
  mainWindow().id_field->setCursorPosition(0);
  mainWindow().port_box->setEditText(QStringLiteral("COM1"));
  PressCtrlK();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(form->isVisible());

  // Releasing K and Ctrl resets the gesture before the second try.
  SendKey(mainWindow().id_field, false, Qt::Key_K, Qt::ControlModifier);
  SendKey(mainWindow().id_field, false, Qt::Key_Control);
  mainWindow().port_box->setEditText(QStringLiteral("COM62"));
  PressCtrlK();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(form->isVisible());
  // The gesture is no editing key: the ID stays as it was.
  EXPECT_EQ(mainWindow().id_field->text(), QStringLiteral("12"));
}

// Another key between Ctrl and K, or Ctrl released before K, must both leave the dialog shut.
TEST_F(AccessTest, AnotherKeyOrAReleaseBetweenCtrlAndKCancels) {
  mainWindow().port_box->setEditText(QStringLiteral("COM62"));
  QLineEdit* id = mainWindow().id_field;
  // Ctrl held, another key, then K.
  SendKey(id, true, Qt::Key_Control, Qt::ControlModifier);
  SendKey(id, true, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
  SendKey(id, true, Qt::Key_K, Qt::ControlModifier, QStringLiteral("\x0b"));
  EXPECT_FALSE(dialog->isVisible());
  SendKey(id, false, Qt::Key_K, Qt::ControlModifier);
  SendKey(id, false, Qt::Key_A, Qt::ControlModifier);
  SendKey(id, false, Qt::Key_Control);

  // Ctrl released before K.
  SendKey(id, true, Qt::Key_Control, Qt::ControlModifier);
  SendKey(id, false, Qt::Key_Control);
  SendKey(id, true, Qt::Key_K, Qt::NoModifier, QStringLiteral("k"));
  EXPECT_FALSE(dialog->isVisible());

  // And then the gesture itself still works.
  SendKey(id, false, Qt::Key_K);
  SendKey(id, true, Qt::Key_Control, Qt::ControlModifier);
  SendKey(id, true, Qt::Key_K, Qt::ControlModifier, QStringLiteral("\x0b"));
  EXPECT_TRUE(dialog->isVisible());
}

// KeyDown reports true once Ctrl and K have both been seen with the port exactly COM62, in either
// order, and afterwards the modifier counts as unseen; a port that differs, even by a trailing
// space, gives false yet keeps both keys seen, and KeyUp clears them.
TEST(AccessGesture, StateMachine) {
  AccessGesture gesture;
  const QString port = QStringLiteral("COM62");
  EXPECT_FALSE(gesture.KeyDown(Qt::Key_K, port));
  EXPECT_TRUE(gesture.KeyDown(Qt::Key_Control, port));  // K first, then Ctrl: both seen
  EXPECT_FALSE(gesture.modifierSeen());
  EXPECT_FALSE(gesture.KeyDown(Qt::Key_Control, QStringLiteral("COM6")));
  EXPECT_FALSE(gesture.KeyDown(Qt::Key_K, QStringLiteral("COM62 ")));
  EXPECT_TRUE(gesture.modifierSeen() && gesture.letterSeen());
  gesture.KeyUp();
  EXPECT_FALSE(gesture.modifierSeen() || gesture.letterSeen());
}

// The first code needs a status of exactly OPEN; the second is accepted under either status; both
// must match exactly, so case changes, surrounding spaces and the empty code fail.
TEST(AccessCodes, ExactCodesAndTheStatusRule) {
  struct Case {
    const char* code;
    const char* status;
    bool accepted;
  };
  const Case cases[] = {
      {"quorbel", "OPEN", true},       {"quorbel", "CLOSE", false},
      {"quorbel", "open", false},      {"QUORBEL", "OPEN", false},
      {"quorbel ", "OPEN", false},     {"57460918", "CLOSE", true},
      {"57460918", "OPEN", true},      {"57460918 ", "CLOSE", false},
      {" 57460918", "OPEN", false},    {"", "OPEN", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsAccessCodeAccepted(QString::fromLatin1(c.code), QString::fromLatin1(c.status)),
              c.accepted)
        << '"' << c.code << "\" with " << c.status;
  }
}

// The status comes from the settings file: with no file the first code fails while the second
// works.
TEST_F(AccessTest, CodesAgainstTheSettingsFile) {
  struct Case {
    const char* file;  // nullptr: no settings file
    const char* code;
    bool accepted;
  };
  const Case cases[] = {
      {nullptr, "quorbel", false},
      {"[INTERNET]\nSTATUS=CLOSE\n", "quorbel", false},
      {"[INTERNET]\nSTATUS=OPEN\n", "QUORBEL", false},
      {"[INTERNET]\nSTATUS=OPEN\n", "57460918 ", false},
      {"[INTERNET]\nSTATUS=OPEN\n", "quorbel", true},
      {nullptr, "57460918", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.code << '"');
    // Removing the file each round keeps one case's status from reaching the next.
    QFile::remove(exeDir->settingsPath());
    if (c.file != nullptr) exeDir->WriteSettings(QString::fromLatin1(c.file));
    shellState().engineering_mode = false;
    // Text in field 33, which a rebuild clears, shows whether the code led to a rebuild.
    Field(33).setText(QStringLiteral("marker"));  // gone after a rebuild
    OpenDialog();
    EnterCode(QString::fromLatin1(c.code));
    ClickOk();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(form->isVisible());
    // Whether the code is accepted or not, the dialog closes, the main form returns, the code
    // field is cleared and no message is shown.
    EXPECT_TRUE(dialog->code_field->text().isEmpty());
    EXPECT_EQ(shellState().engineering_mode, c.accepted);
    EXPECT_EQ(Field(33).text().isEmpty(), c.accepted);
    EXPECT_TRUE(messages->messages.empty());
  }
}

// OK ignores an empty field and keeps the dialog open; Return closes it without turning on
// engineering mode.
TEST_F(AccessTest, OkWithAnEmptyFieldStaysOpenEnterClosesIt) {
  OpenDialog();
  ClickOk();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(form->isVisible());
  QTest::keyClick(dialog->code_field->edit, Qt::Key_Return);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(shellState().engineering_mode);
}

TEST_F(AccessTest, CancelClosesAndTheCodeShowsAsStars) {
  OpenDialog();
  QTest::keyClicks(dialog->code_field->edit, QStringLiteral("5746"));
  // The code field echoes as a password, so four typed digits show as four stars.
  EXPECT_EQ(dialog->code_field->edit->echoMode(), QLineEdit::Password);
  EXPECT_EQ(dialog->code_field->edit->displayText(), QStringLiteral("****"));
  dialog->cancel_button->caption->click();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(shellState().engineering_mode);
}

// Values go into fields the settings file carries and into others; after the rebuild only the
// first kind keep them, while the rest return to their start values.
TEST_F(AccessTest, EnterWithTheCodeRebuildsKeepingWhatTheFileCarries) {
  for (int k : {53, 54}) Field(k).setText(QStringLiteral("%1").arg(4000 + k));
  for (int k = 59; k <= 75; ++k) Field(k).setText(QStringLiteral("t%1").arg(k));
  for (int k = 15; k <= 18; ++k) Choice(k).combo->setCurrentIndex(1);
  Field(33).setText(QStringLiteral("1500"));
  Field(0).setText(QStringLiteral("12.5"));
  Field(56).setText(QStringLiteral("3333"));
  Choice(3).combo->setCurrentIndex(1);
  mainWindow().id_field->setText(QStringLiteral("3"));

  OpenDialog();
  QTest::keyClicks(dialog->code_field->edit, QStringLiteral("57460918"));
  QTest::keyClick(dialog->code_field->edit, Qt::Key_Return);

  ASSERT_TRUE(shellState().engineering_mode);
  EXPECT_TRUE(form->isVisible());
  // The tab caption at index 3 shows in the engineering layout.
  EXPECT_TRUE(form->build()->main_page->tab_captions[3]->isVisible());
  EXPECT_EQ(Field(53).text(), QStringLiteral("4053"));
  EXPECT_EQ(Field(54).text(), QStringLiteral("4054"));
  for (int k = 59; k <= 75; ++k) {
    // Fields 61 and 68 share their keys with 65 and 57's partner 68.
    const int source = k == 61 ? 65 : k;
    EXPECT_EQ(Field(k).text(), QStringLiteral("t%1").arg(source)) << k;
  }
  for (int k = 15; k <= 18; ++k) EXPECT_EQ(Choice(k).combo->currentIndex(), 1) << k;
  EXPECT_EQ(mainWindow().id_field->text(), QStringLiteral("3"));
  // What the file does not carry starts over.
  EXPECT_EQ(Field(33).text(), QString());
  EXPECT_EQ(Field(0).text(), QString());
  EXPECT_EQ(Field(56).text(), QStringLiteral("5000"));
  EXPECT_EQ(Choice(3).combo->currentIndex(), -1);
  // Entering the second code also leaves STATUS at CLOSE in the settings file.
  EXPECT_EQ(vx_ini(exeDir->settingsPath()).Read("INTERNET", "STATUS", ""), QStringLiteral("CLOSE"));
  // Field 36 moved to the Setting page's right-hand column.
  EXPECT_EQ(Field(36).label->pos(), QPoint(370, 15));
  EXPECT_TRUE(messages->messages.empty());

  // A second code entry rebuilds once more in the same layout.
  OpenDialog();
  EnterCode(QStringLiteral("57460918"));
  ClickOk();
  EXPECT_TRUE(shellState().engineering_mode);
  EXPECT_EQ(Field(36).label->pos(), QPoint(370, 15));
  EXPECT_EQ(Field(53).text(), QStringLiteral("4053"));
}

// The rebuild stops at a missing bitmap: its error is shown, the dialog
// closes and the main window is back on the screen.
TEST_F(AccessTest, ARebuildThatFailsShowsItsErrorAndReturnsToTheMainWindow) {
  // The bitmap is removed once the dialog is open, just before the code is entered; engineering
  // mode stays on although the rebuild failed.
  OpenDialog();
  RemoveSkinBitmap(*exeDir, QStringLiteral("arrow.bmp"));
  EnterCode(QStringLiteral("57460918"));
  ClickOk();
  ASSERT_EQ(messages->messages.size(), 1u);
  EXPECT_NE(messages->messages[0].find("arrow.bmp"), std::string::npos) << messages->messages[0];
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(shellState().engineering_mode);
}

// Accepting the first code sets STATUS to CLOSE, so the same code is refused the next time until
// the file is edited again.
TEST_F(AccessTest, FirstCodeWorksOnceAfterEachEditOfTheFile) {
  exeDir->WriteSettings(QStringLiteral("[INTERNET]\nSTATUS=OPEN\n"));
  OpenDialog();
  EnterCode(QStringLiteral("quorbel"));
  ClickOk();
  EXPECT_TRUE(shellState().engineering_mode);
  EXPECT_EQ(vx_ini(exeDir->settingsPath()).Read("INTERNET", "STATUS", ""), QStringLiteral("CLOSE"));
  Field(33).setText(QStringLiteral("marker"));
  OpenDialog();
  EnterCode(QStringLiteral("quorbel"));
  ClickOk();
  EXPECT_EQ(Field(33).text(), QStringLiteral("marker"));  // refused: no rebuild
}

}  // namespace
}  // namespace tavro::test
