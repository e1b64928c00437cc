// The fields' key filter, typed into the real window.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include "app/dispatch/operations.h"
#include "app/rules/key_filter.h"
#include "tests/app/app_fixture.h"
#include "widgets/main_window_handles.h"

namespace tavro::test {
namespace {

// One typing row: moveTo is put into field 58 first, then each character of typed is keyed into
// field, and result is what the edit must hold afterwards.
struct TypingCase {
  const char* moveTo;  // text of field 58 while typing
  int field;
  const char* typed;
  const char* result;
};

// The paste test reuses these rows, so each result must also be what the filter keeps from the
// whole string, e.g. "a1b.2-" in field 0 keeps digits, '.' and '-' to give "1.2-".
const TypingCase kTypingCases[] = {
    // Field 58 empty: everything passes everywhere.
    {"", 0, "ab1", "ab1"},
    {"", 53, "x-1", "x-1"},
    // Field 58 holding text: fields below 70 take numbers only.
    {"0", 0, "a1b.2-", "1.2-"},
    {"0", 53, "Q9", "9"},
    {"0", 69, "PASS 1", "1"},
    {"0", 26, "v1.0", "1.0"},
    // Fields 70 and above take any text.
    {"0", 70, "Lot A-1", "Lot A-1"},
    {"0", 85, "abc", "abc"},
};

// Build(true) gives the engineering layout; the edit is cleared and made writable first because a
// read-only edit would ignore the key clicks.
TEST_F(MainWindowTest, KeyFilterPassesOrSwallowsByFieldAndMoveTo) {
  Build(true);
  for (const TypingCase& c : kTypingCases) {
    SCOPED_TRACE(testing::Message() << "field " << c.field << " typing " << c.typed);
    Field(58).setText(QString::fromUtf8(c.moveTo));
    QLineEdit* edit = Field(c.field).edit;
    edit->clear();
    edit->setReadOnly(false);
    QTest::keyClicks(edit, QString::fromUtf8(c.typed));
    EXPECT_EQ(edit->text(), QString::fromUtf8(c.result));
  }
}

// Pasted or dropped text meets the rule typing meets: what the keys would
// refuse is left out; a drop that the rule would change is refused.
TEST_F(MainWindowTest, PastedTextGoesThroughTheKeyFilter) {
  // Each row is pasted three ways into an edit already holding "7", so the filtered text must land
  // after the existing character.
  Build(true);
  QClipboard* clipboard = QGuiApplication::clipboard();
  // how selects the paste route: 0 is Ctrl+V, 1 is Shift+Insert, and anything else uses the edit's
  // own context menu.
  const auto paste = [](QLineEdit* edit, int how) {
    switch (how) {
      case 0: QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier); break;
      case 1: QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier); break;
      default: {
        // The context menu's "Paste".
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(1, 1), edit->mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(edit, &event);
        // The keyboard context event makes the edit create its standard menu as a child, which is
        // looked up here rather than shown by the test.
        QMenu* menu = edit->findChild<QMenu*>();
        ASSERT_NE(menu, nullptr);
        QAction* action = nullptr;
        for (QAction* item : menu->actions()) {
          // Matched by prefix of the mnemonic text, so anything the menu appends after the word
          // does not matter.
          if (item->text().startsWith(QStringLiteral("&Paste"))) action = item;
        }
        ASSERT_NE(action, nullptr);
        action->trigger();
        menu->close();
        // Deleted at once so a later findChild on this edit finds the next menu and not this one.
        delete menu;
      }
    }
  };
  for (int how = 0; how < 3; ++how) {
    for (const TypingCase& c : kTypingCases) {
      SCOPED_TRACE(testing::Message() << "field " << c.field << " pasting " << c.typed << " way " << how);
      Field(58).setText(QString::fromUtf8(c.moveTo));
      QLineEdit* edit = Field(c.field).edit;
      edit->setReadOnly(false);
      // With cursor after the "7", field 0 pasting "a1b.2-" must end as "71.2-".
      edit->setText(QStringLiteral("7"));
      edit->setCursorPosition(1);
      clipboard->setText(QString::fromUtf8(c.typed));
      paste(edit, how);
      EXPECT_EQ(edit->text(), QStringLiteral("7") + QString::fromUtf8(c.result));
    }
  }
  // A locked field takes no paste at all.
  Field(58).setText(QStringLiteral("0"));
  // Field 58 still holds "0" here, so field 33 is a numbers-only field; being read-only it must
  // refuse even the digits "12".
  QLineEdit* locked = Field(33).edit;
  locked->setText(QStringLiteral("5"));
  locked->setReadOnly(true);
  clipboard->setText(QStringLiteral("12"));
  paste(locked, 0);
  EXPECT_EQ(locked->text(), QStringLiteral("5"));

  // Drops: numbers pass, text with letters is refused whole.
  QLineEdit* edit = Field(33).edit;
  edit->setReadOnly(false);
  // With field 58 at "0", "12.5" passes the numeric rule unchanged and is accepted, while "1x2"
  // would lose its letter and so the whole drop is refused.
  for (const auto& [dropped, accepted] : {std::pair{"12.5", true}, std::pair{"1x2", false}}) {
    QMimeData data;
    data.setText(QString::fromUtf8(dropped));
    QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    EXPECT_EQ(enter.isAccepted(), accepted) << dropped;
  }
  // No pasting or dropping above may raise a message box.
  EXPECT_TRUE(messages->messages.empty());
}

// The default layout starts field 58 at "0", so field 60 takes numbers only, yet Backspace removes
// the 3, Home moves to the start and Delete removes the 1, leaving "2".
TEST_F(MainWindowTest, BackspaceAndEditingKeysAlwaysPass) {
  Build();
  QLineEdit* edit = Field(60).edit;
  edit->setText(QStringLiteral("123"));
  edit->setCursorPosition(3);
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClick(edit, Qt::Key_Home);
  QTest::keyClick(edit, Qt::Key_Delete);
  EXPECT_EQ(edit->text(), QStringLiteral("2"));
}

TEST_F(MainWindowTest, EnterInMoveToStartsMoveToOnly) {
  int moves = 0;
  // The counter is installed before Build() so the window's handler calls it.
  operations().stage_move_to = [&moves] { ++moves; };
  Build();
  QTest::keyClick(Field(57).edit, Qt::Key_Return);
  QTest::keyClick(Field(75).edit, Qt::Key_Return);
  EXPECT_EQ(moves, 0);
  QTest::keyClick(Field(58).edit, Qt::Key_Return);
  EXPECT_EQ(moves, 1);
  QTest::keyClick(Field(58).edit, Qt::Key_Enter);
  EXPECT_EQ(moves, 2);
  // An empty "Move To" lets every key pass and starts nothing.
  Field(58).setText(QString());
  // Field 58 empty turns Return back into an ordinary passing key.
  QTest::keyClick(Field(58).edit, Qt::Key_Return);
  EXPECT_EQ(moves, 2);
}

// FilterFieldKey takes field index, key code, the key's text and whether field 58 is empty. Space
// and comma are swallowed in numeric fields, navigation keys with no text pass, and Return/Enter
// become kMoveTo only in field 58 while it holds text.
TEST(FilterFieldKey, Verdicts) {
  struct Case {
    int field;
    int key;
    const char* text;
    bool moveToEmpty;
    KeyVerdict verdict;
  };
  const Case cases[] = {
      {10, Qt::Key_A, "a", true, KeyVerdict::kPass},
      {10, Qt::Key_A, "a", false, KeyVerdict::kSwallow},
      {10, Qt::Key_Space, " ", false, KeyVerdict::kSwallow},
      {10, Qt::Key_Comma, ",", false, KeyVerdict::kSwallow},
      {10, Qt::Key_5, "5", false, KeyVerdict::kPass},
      {10, Qt::Key_Minus, "-", false, KeyVerdict::kPass},
      {10, Qt::Key_Period, ".", false, KeyVerdict::kPass},
      {10, Qt::Key_Backspace, "\b", false, KeyVerdict::kPass},
      {10, Qt::Key_Left, "", false, KeyVerdict::kPass},
      {10, Qt::Key_Return, "\r", false, KeyVerdict::kPass},
      {58, Qt::Key_Return, "\r", false, KeyVerdict::kMoveTo},
      {58, Qt::Key_Enter, "\r", false, KeyVerdict::kMoveTo},
      {58, Qt::Key_Return, "\r", true, KeyVerdict::kPass},
      {69, Qt::Key_X, "x", false, KeyVerdict::kSwallow},
      {70, Qt::Key_X, "x", false, KeyVerdict::kPass},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FilterFieldKey(c.field, c.key, QString::fromUtf8(c.text), c.moveToEmpty), c.verdict)
        << "field " << c.field << " key " << c.key;
  }
}

// FilterFieldText keeps each character whose key would pass: comma, space and letters go, while
// the newline passes like Return, so "-12,5 mm\n" becomes "-125\n".
TEST(FilterFieldText, EachCharacterAsIfTyped) {
  EXPECT_EQ(FilterFieldText(10, QStringLiteral("-12,5 mm\n"), false), QStringLiteral("-125\n"));
  EXPECT_EQ(FilterFieldText(10, QStringLiteral("-12,5 mm"), true), QStringLiteral("-12,5 mm"));
  EXPECT_EQ(FilterFieldText(70, QStringLiteral("Lot 7"), false), QStringLiteral("Lot 7"));
  // Full-width digits are not taken as digits, so none of them is kept.
  EXPECT_EQ(FilterFieldText(69, QStringLiteral("１２"), false), QString());  // full-width digits
}

}  // namespace
}  // namespace tavro::test
