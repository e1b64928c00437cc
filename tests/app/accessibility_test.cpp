// The window as assistive technology and the keyboard find it: a walk of
// each page's accessibility tree finds every button, field and choice with
// its role, name and actions; an accessible press does what a click does,
// and not in the middle of an exchange; Tab follows each page's reading
// order, and Space presses a focused button or tab.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QChartView>
#include <QDialog>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <map>
#include <set>

#include "app/dispatch/operations.h"
#include "app/tables/button_texts.h"
#include "app/tables/choice_texts.h"
#include "app/tables/field_texts.h"
#include "link/wait.h"
#include "tests/app/app_fixture.h"
#include "widgets/main_window_handles.h"

namespace tavro::test {
namespace {

using AccessibilityTest = MainWindowTest;

QAccessibleInterface* Iface(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

// Every interface under `root` the tree shows (not hidden), depth first.
void Walk(QAccessibleInterface* root, std::vector<QAccessibleInterface*>& out, int depth = 0) {
  ASSERT_LT(depth, 20) << "the tree does not end";
  for (int i = 0; i < root->childCount(); ++i) {
    QAccessibleInterface* child = root->child(i);
    if (child == nullptr || child->state().invisible) continue;
    out.push_back(child);
    // A combo box's list is read through its items (below).
    if (child->role() != QAccessible::ComboBox) Walk(child, out, depth + 1);
  }
}

std::vector<QAccessibleInterface*> PageTree(int page) {
  QWidget* body = mainWindow().param_fields[0]->edit->window()->findChild<QWidget*>(
      QStringLiteral("page_body_%1").arg(page));
  std::vector<QAccessibleInterface*> found;
  if (body == nullptr) {
    ADD_FAILURE() << "page " << page << " has no body";
    return found;
  }
  Walk(Iface(body), found);
  return found;
}

// What a screen reader says a control is called: its name, or for a combo
// box (whose name on this platform is its text) the label tied to it.
QString ReadName(QAccessibleInterface* iface) {
  if (iface->role() == QAccessible::ComboBox) {
    for (const auto& [label, relation] : iface->relations(QAccessible::Label)) {
      return label->text(QAccessible::Name);
    }
  }
  return iface->text(QAccessible::Name);
}

QStringList Actions(QAccessibleInterface* iface) {
  QAccessibleActionInterface* actions = iface->actionInterface();
  return actions != nullptr ? actions->actionNames() : QStringList();
}

QStringList ComboItems(QAccessibleInterface* combo) {
  QStringList items;
  for (int i = 0; i < combo->childCount(); ++i) {
    QAccessibleInterface* part = combo->child(i);
    if (part == nullptr || part->role() != QAccessible::List) continue;
    for (int j = 0; j < part->childCount(); ++j) items << part->child(j)->text(QAccessible::Name);
  }
  return items;
}

int PageOf(const QWidget* widget) {
  for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    const QString name = w->objectName();
    if (name.startsWith(QLatin1String("page_body_"))) return name.mid(10).toInt();
  }
  return -1;
}

// The name a field without a label of its own is read by.
const std::map<int, QString> kComposedFieldNames{
    {9, QStringLiteral("Display (Output2)")},
    {10, QStringLiteral("Distance (Output2)")},
    {12, QStringLiteral("Distance Current (Output2)")},
    {22, QStringLiteral("ADC Ref Peak (Value)")},
    {25, QStringLiteral("ADC End Peak (Value)")},
    {59, QStringLiteral("Table Slot")},
};

class PageWalk : public AccessibilityTest, public ::testing::WithParamInterface<bool> {};

// Each page shown in turn: what its tree holds is exactly what the page
// shows, every control with its role, name and actions.
TEST_P(PageWalk, FindsEveryControlOfEachPageByRoleNameAndActions) {
  const bool engineering = GetParam();
  Build(engineering);
  std::multiset<QString> buttonsFound;
  std::set<int> fieldsFound, choicesFound;
  for (int page = 0; page < 4; ++page) {
    if (!form->build()->main_page->tab_captions[static_cast<size_t>(page)]->isVisible()) continue;
    form->build()->main_page->showTab(page);
    for (QAccessibleInterface* node : PageTree(page)) {
      QObject* object = node->object();
      if (node->role() == QAccessible::Button) {
        buttonsFound.insert(node->text(QAccessible::Name));
        EXPECT_EQ(node->text(QAccessible::Name), static_cast<QLabel*>(object)->text());
        const bool enabled = static_cast<QWidget*>(object)->isEnabled();
        EXPECT_EQ(Actions(node).contains(QAccessibleActionInterface::pressAction()), enabled)
            << node->text(QAccessible::Name).toStdString();
        EXPECT_EQ(node->state().disabled, !enabled);
      }
      for (int k = 0; k < kParamFieldCount; ++k) {
        if (object != Field(k).edit) continue;
        fieldsFound.insert(k);
        EXPECT_EQ(PageOf(Field(k).edit), page) << k;
        EXPECT_EQ(node->role(), QAccessible::EditableText) << k;
        const QString label = Text(param_labels[static_cast<size_t>(k)]);
        const QString name = label.isEmpty() && kComposedFieldNames.count(k) != 0
                                 ? kComposedFieldNames.at(k)
                                 : label;
        if (!label.isEmpty() || kComposedFieldNames.count(k) != 0) {
          EXPECT_EQ(node->text(QAccessible::Name), name) << k;
        } else {
          EXPECT_FALSE(node->text(QAccessible::Name).isEmpty()) << k;
        }
        EXPECT_EQ(node->text(QAccessible::Description), Text(param_units[static_cast<size_t>(k)])) << k;
        EXPECT_NE(node->textInterface(), nullptr) << k;
        if (!label.isEmpty()) {
          // The label is tied to its field.
          bool labelled = false;
          for (const auto& [other, relation] : node->relations(QAccessible::Label)) {
            labelled = labelled || other->object() == Field(k).label;
          }
          EXPECT_TRUE(labelled) << k;
        }
      }
      for (int k = 0; k < kParamChoiceCount; ++k) {
        if (object != Choice(k).combo) continue;
        choicesFound.insert(k);
        EXPECT_EQ(node->role(), QAccessible::ComboBox) << k;
        EXPECT_EQ(ReadName(node), Text(choice_labels[static_cast<size_t>(k)])) << k;
        QStringList items;
        for (int i = 0; i < Choice(k).combo->count(); ++i) items << Choice(k).combo->itemText(i);
        EXPECT_EQ(ComboItems(node), items) << k;
        EXPECT_FALSE(items.isEmpty()) << k;
        EXPECT_TRUE(Actions(node).contains(QAccessibleActionInterface::showMenuAction())) << k;
      }
    }
  }

  // Every control a page shows was found on it; nothing else.
  std::multiset<QString> buttonsShown;
  std::set<int> fieldsShown, choicesShown;
  for (int k = 0; k < kCommandButtonCount; ++k) {
    form->build()->main_page->showTab(PageOf(Button(k).caption));
    if (Button(k).caption->isVisible() && form->build()->main_page->tab_captions[static_cast<size_t>(PageOf(Button(k).caption))]->isVisible()) buttonsShown.insert(Text(button_captions[static_cast<size_t>(k)]));
  }
  for (int k = 0; k < kParamFieldCount; ++k) {
    form->build()->main_page->showTab(PageOf(Field(k).edit));
    if (Field(k).edit->isVisible() && form->build()->main_page->tab_captions[static_cast<size_t>(PageOf(Field(k).edit))]->isVisible()) {
      fieldsShown.insert(k);
    }
  }
  for (int k = 0; k < kParamChoiceCount; ++k) {
    form->build()->main_page->showTab(PageOf(Choice(k).combo));
    if (Choice(k).combo->isVisible() && form->build()->main_page->tab_captions[static_cast<size_t>(PageOf(Choice(k).combo))]->isVisible()) {
      choicesShown.insert(k);
    }
  }
  EXPECT_EQ(buttonsFound, buttonsShown);
  EXPECT_EQ(fieldsFound, fieldsShown);
  EXPECT_EQ(choicesFound, choicesShown);
  // The engineering layout shows every button, field and choice.
  if (engineering) {
    EXPECT_EQ(buttonsFound.size(), static_cast<size_t>(kCommandButtonCount));
    EXPECT_EQ(fieldsFound.size(), static_cast<size_t>(kParamFieldCount));
    EXPECT_EQ(choicesFound.size(), static_cast<size_t>(kParamChoiceCount));
  }
  // The chart's four marker fields are in the tree under the chart (whose
  // page the engineering layout shows).
  for (int k = 82; k <= 85 && engineering; ++k) {
    ASSERT_TRUE(fieldsFound.count(k)) << k;
    QAccessibleInterface* parent = Iface(Field(k).edit)->parent();
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->role(), QAccessible::Chart) << k;
    EXPECT_EQ(parent->text(QAccessible::Name), QStringLiteral("TDR Echo Curve"));
  }
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, PageWalk, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Engineering" : "Normal"; });

TEST_F(AccessibilityTest, StripTabsGaugesAndLogShowWhatTheyAre) {
  Build(true);
  const MainWindowHandles& window = mainWindow();
  const char* const strip[4] = {"Hart", "Modbus", "Sync", "Exit"};
  for (int i = 0; i < 4; ++i) {
    QAccessibleInterface* button = Iface(window.strip_buttons[static_cast<size_t>(i)]);
    EXPECT_EQ(button->role(), QAccessible::Button);
    EXPECT_EQ(button->text(QAccessible::Name), QString::fromUtf8(strip[i]));
    EXPECT_TRUE(Actions(button).contains(QAccessibleActionInterface::pressAction()));
  }
  // The name follows the caption.
  window.strip_buttons[kModbusButton]->setText(QStringLiteral("Stop"));
  EXPECT_EQ(Iface(window.strip_buttons[kModbusButton])->text(QAccessible::Name), QStringLiteral("Stop"));

  EXPECT_EQ(Iface(window.id_field)->text(QAccessible::Name), QStringLiteral("ID:"));
  EXPECT_EQ(Iface(window.baud_box)->role(), QAccessible::ComboBox);
  EXPECT_EQ(ReadName(Iface(window.baud_box)), QStringLiteral("BaudRate:"));
  EXPECT_EQ(ComboItems(Iface(window.port_box)).size(), 99);

  const char* const tabs[4] = {"Parameter", "Chart", "Calibration", "Setting"};
  for (int i = 0; i < 4; ++i) {
    QAccessibleInterface* tab = Iface(form->build()->main_page->tab_captions[static_cast<size_t>(i)]);
    EXPECT_EQ(tab->role(), QAccessible::PageTab);
    EXPECT_EQ(tab->text(QAccessible::Name), QString::fromUtf8(tabs[i]));
    EXPECT_EQ(tab->state().selected, i == 0);
  }
  QAccessibleInterface* chartTab = Iface(form->build()->main_page->tab_captions[1]);
  chartTab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_TRUE(QTest::qWaitFor([this] { return form->build()->main_page->currentTab() == 1; }, 2000));
  EXPECT_TRUE(chartTab->state().selected);

  for (int i = 0; i < 2; ++i) {
    BarGauge* gauge = window.gauges[static_cast<size_t>(i)];
    gauge->setProgress(40 + i);
    QAccessibleInterface* iface = Iface(gauge);
    EXPECT_EQ(iface->role(), QAccessible::ProgressBar);
    EXPECT_EQ(iface->text(QAccessible::Name), i == 0 ? QStringLiteral("Output 1") : QStringLiteral("Output 2"));
    ASSERT_NE(iface->valueInterface(), nullptr);
    EXPECT_EQ(iface->valueInterface()->currentValue().toInt(), 40 + i);
    EXPECT_EQ(iface->valueInterface()->maximumValue().toInt(), 100);
  }

  QAccessibleInterface* log = Iface(window.log_box->text_box);
  EXPECT_EQ(log->role(), QAccessible::EditableText);
  EXPECT_TRUE(log->state().readOnly);
  EXPECT_EQ(log->text(QAccessible::Name), QStringLiteral("Log"));
  LogLine(QStringLiteral("line one"));
  ASSERT_NE(log->textInterface(), nullptr);
  EXPECT_TRUE(log->textInterface()->text(0, log->textInterface()->characterCount()).contains(QStringLiteral("line one")));
}

// A press from the accessibility bus runs the button's operation as a
// click does, after the exchange it came in the middle of, and not while a
// message box holds the window.
TEST_F(AccessibilityTest, PressActionDoesWhatAClickDoesAfterTheExchange) {
  int connects = 0;
  operations().stage_connect = [&connects] { ++connects; };
  Build();
  QAccessibleInterface* connect = Iface(Button(2).caption);
  ASSERT_EQ(connect->text(QAccessible::Name), QStringLiteral("Connect"));
  {
    const LineWait exchange;
    connect->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    for (int i = 0; i < 5; ++i) {
      PumpQuietly();
      QTest::qWait(5);
    }
    EXPECT_EQ(connects, 0);
  }
  EXPECT_TRUE(QTest::qWaitFor([&connects] { return connects == 1; }, 2000));

  // While a message box holds the window's input, a press is dropped as a
  // click would be.
  QDialog box(form.get());
  box.setModal(true);
  box.show();
  ASSERT_EQ(QApplication::activeModalWidget(), &box);
  connect->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  QTest::qWait(50);
  box.close();
  QTest::qWait(50);
  EXPECT_EQ(connects, 1);
  // A disabled button offers no press, and a press asked anyway does nothing.
  QAccessibleInterface* initial = Iface(Button(0).caption);
  ASSERT_FALSE(Button(0).caption->isEnabled());
  EXPECT_FALSE(Actions(initial).contains(QAccessibleActionInterface::pressAction()));
}

// The names of the focus's path through a page, from its tab on.
QStringList TabThroughPage(TForm1& form, int page) {
  ClickableLabel* tab = form.build()->main_page->tab_captions[static_cast<size_t>(page)];
  tab->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(QApplication::focusWidget(), tab);
  QTest::keyClick(tab, Qt::Key_Space);
  EXPECT_EQ(form.build()->main_page->currentTab(), page);
  QStringList path;
  std::set<QWidget*> seen;
  for (int step = 0; step < 400; ++step) {
    QWidget* from = QApplication::focusWidget();
    QTest::keyClick(from, Qt::Key_Tab);
    QWidget* now = QApplication::focusWidget();
    if (now == nullptr || now == from || !seen.insert(now).second) break;
    if (PageOf(now) == page) path << ReadName(Iface(now));
  }
  return path;
}

TEST_F(AccessibilityTest, TabFollowsEachPagesReadingOrder) {
  Build(true);
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));

  // The strip first, then the tabs, from the ID field on.
  mainWindow().id_field->setFocus(Qt::TabFocusReason);
  QStringList strip{ReadName(Iface(QApplication::focusWidget()))};
  for (int i = 0; i < 10; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    strip << ReadName(Iface(QApplication::focusWidget()));
  }
  // The port box has no label: it reads as its port.
  EXPECT_EQ(strip, (QStringList{"ID:", "BaudRate:", "COM1", "Hart", "Modbus", "Sync", "Exit",
                                "Parameter", "Chart", "Calibration", "Setting"}));

  const QStringList chart = TabThroughPage(*form, 1);
  // The QC section and the report heading, row by row.
  const QStringList qc{"Start Position", "Interval", "Tolerance", "End Position", "Delay Time",
                       "Test Result", "產品名稱", "產品型號", "Verify", "懶人按鈕", "檢驗數量",
                       "工單號碼", "產品日期及序號寫入", "檢驗日期", "客戶名稱"};
  const qsizetype at = chart.indexOf(QStringLiteral("Start Position"));
  ASSERT_GE(at, 0) << chart.join(QStringLiteral(" | ")).toStdString();
  EXPECT_EQ(chart.mid(at, qc.size()), qc) << chart.join(QStringLiteral(" | ")).toStdString();
  // The pulse calibration's first row comes first.
  EXPECT_EQ(chart.mid(0, 2), (QStringList{"Probe Length", "Motor Offset"}))
      << chart.join(QStringLiteral(" | ")).toStdString();

  // Every control each page shows and takes is on its path once (a disabled
  // button is passed over), the log last on the Chart page; the marker
  // fields after the chart on the Calibration page.
  for (int page = 0; page < 4; ++page) {
    const QStringList path = TabThroughPage(*form, page);
    std::vector<QWidget*> shown;
    for (QWidget* w : form->findChildren<QWidget*>()) {
      if (PageOf(w) == page && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
          w->focusProxy() == nullptr && !qobject_cast<QScrollBar*>(w)) {
        shown.push_back(w);
      }
    }
    QStringList shownNames;
    for (QWidget* w : shown) shownNames << ReadName(Iface(w)) + QLatin1Char(':') + QString::fromLatin1(w->metaObject()->className());
    EXPECT_EQ(static_cast<size_t>(path.size()), shown.size())
        << page << ": " << path.join(QStringLiteral(" | ")).toStdString() << "\n shown: "
        << shownNames.join(QStringLiteral(" | ")).toStdString();
    if (page == 1) {
      EXPECT_EQ(path.last(), QStringLiteral("Log"));
    }
    if (page == 2) {
      const qsizetype chartAt = path.indexOf(QStringLiteral("TDR Echo Curve"));
      ASSERT_GE(chartAt, 0) << path.join(QStringLiteral(" | ")).toStdString();
      EXPECT_EQ(path.mid(chartAt + 1, 4), (QStringList{"Max", "1st", "2nd", "End"}));
    }
  }
}

// The skin draws a frame on the focused button, field or choice; Space and
// Enter press a focused button.
TEST_F(AccessibilityTest, FocusedButtonShowsItsFrameAndTakesSpaceAndEnter) {
  int connects = 0;
  operations().stage_connect = [&connects] { ++connects; };
  Build();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  form->build()->main_page->showTab(1);
  ClickableLabel* connect = Button(2).caption;
  QWidget* frame = connect->findChild<QWidget*>(QStringLiteral("skin_focus_frame"));
  ASSERT_NE(frame, nullptr);
  EXPECT_FALSE(frame->isVisible());
  connect->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(frame->isVisible());
  QTest::keyClick(connect, Qt::Key_Space);
  QTest::keyClick(connect, Qt::Key_Return);
  EXPECT_EQ(connects, 2);
  QTest::keyClick(connect, Qt::Key_Tab);
  EXPECT_FALSE(frame->isVisible());

  // A field (read-only ones show no cursor) and a choice show it too.
  for (QWidget* control : {static_cast<QWidget*>(Field(53).edit), static_cast<QWidget*>(Choice(16).combo)}) {
    QWidget* mark = control->findChild<QWidget*>(QStringLiteral("skin_focus_frame"));
    ASSERT_NE(mark, nullptr);
    control->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(mark->isVisible());
    connect->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(mark->isVisible());
  }
}

}  // namespace
}  // namespace tavro::test
