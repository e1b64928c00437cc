// The window as built: a sample of every page's controls with label, unit,
// start text, place, parent and Tag; the layouts' visibility; the frame.
#include <QChart>
#include <QCoreApplication>
#include <QChartView>
#include <QLineSeries>
#include <QValueAxis>
#include <optional>

#include "app/main_window/tform1.h"
#include "app/tables/choice_texts.h"
#include "tests/app/app_fixture.h"
#include "widgets/choice_edit.h"
#include "widgets/main_window_handles.h"
#include "widgets/tag.h"
#include "widgets/vx_background.h"

namespace tavro::test {
namespace {

// Which layout a table row holds for: both, normal only, or engineering only.
enum class In { kBoth, kNormal, kEngineering };

// What a frameless QLineEdit keeps free at each side of its text.
constexpr int kLineEditMargin = 2;

// kBoth always applies; otherwise the row applies when its kEngineering flag equals engineering,
// e.g. kNormal with engineering true gives false == true, so the row is skipped.
bool Applies(In layout, bool engineering) {
  return layout == In::kBoth || (layout == In::kEngineering) == engineering;
}

// One field's expected look: host is the label's parent, (left, top) the label's position, and the
// field's first frame picture must start gap pixels to the right of left.
struct FieldCase {
  int k;
  In layout;
  Host host;
  // E.g. field 53 has left 300 and gap 90, so its first frame picture sits at x 390.
  int top, left, gap;
  const char* label;
  const char* unit;
  const char* text;
};

// Fields 32, 36 and 52 appear twice because each layout places them on a different host or
// position.
const FieldCase kFieldCases[] = {
    {0, In::kBoth, Host::kGroupBox0, 28, 5, 155, "Display", "", ""},
    {12, In::kBoth, Host::kGroupBox0, 109, 235, 5, "", "mA", ""},
    {17, In::kBoth, Host::kGroupBox0, 244, 235, 5, "", "", ""},
    {21, In::kBoth, Host::kGroupBox2, 109, 5, 155, "ADC End Peak", "", ""},
    {25, In::kBoth, Host::kGroupBox2, 109, 235, 5, "", "", ""},
    {27, In::kBoth, Host::kGroupBox1, 45, 5, 152, "Temperature", "℃", ""},
    {31, In::kBoth, Host::kGroupBox1, 145, 5, 152, "22Hz Delta", "", ""},
    {32, In::kNormal, Host::kGroupBox3, 15, 20, 180, "Modbus ID", "", ""},
    {45, In::kNormal, Host::kGroupBox3, 145, 20, 180, "Distance offset 1", "mm", ""},
    {36, In::kNormal, Host::kGroupBox3, 422, 20, 180, "trigger level", "", ""},
    {35, In::kNormal, Host::kBody3, 1051, 20, 180, "Probe Length", "", ""},
    {40, In::kNormal, Host::kBody3, 211, 20, 180, "Span Value", "", ""},
    {52, In::kNormal, Host::kBody3, 211, 20, 180, "Window Lock Time", "0.5s", ""},
    {32, In::kEngineering, Host::kBody3, 15, 20, 180, "Modbus ID", "", ""},
    {34, In::kEngineering, Host::kBody3, 99, 20, 180, "Min Level", "mm", ""},
    {36, In::kEngineering, Host::kBody3, 15, 370, 180, "trigger level", "", ""},
    {52, In::kEngineering, Host::kBody3, 463, 370, 180, "Window Lock Time", "0.5s", ""},
    {53, In::kBoth, Host::kBody1, 30, 300, 90, "Motor Offset", "mm", "225"},
    {54, In::kBoth, Host::kBody1, 30, 10, 130, "Probe Length", "mm", ""},
    {57, In::kBoth, Host::kBody1, 105, 10, 130, "Delay Time", "ms", "10000"},
    {58, In::kBoth, Host::kBody1, 130, 10, 130, "Move To", "mm", "0"},
    {59, In::kBoth, Host::kBody1, 155, 0, 5, "", "", ""},
    {61, In::kBoth, Host::kBody1, 157, 185, 55, "Interval", "mm", ""},
    {62, In::kBoth, Host::kBody1, 157, 315, 20, "DT", "ms", ""},
    {63, In::kBoth, Host::kBody1, 205, 10, 80, "Accuracy", "", "0.002"},
    {66, In::kBoth, Host::kBody1, 260, 470, 95, "Tolerance", "mm", ""},
    {68, In::kBoth, Host::kBody1, 290, 240, 95, "Delay Time", "ms", ""},
    {72, In::kBoth, Host::kBody1, 390, 10, 85, "檢驗日期", "", ""},
    {75, In::kBoth, Host::kBody1, 390, 245, 85, "客戶名稱", "", ""},
    {78, In::kBoth, Host::kBody2, 545, 10, 85, "(3)Start Addr", "", "2000"},
    {80, In::kBoth, Host::kBody2, 510, 180, 85, "Data Length", "", "4000"},
    {84, In::kBoth, Host::kEchoChart, 10, 220, 30, "2nd", "", ""},
};

// Like FieldCase, plus the list size, the text of the last item and the current index after build
// (-1 for none).
struct ChoiceCase {
  int k;
  In layout;
  Host host;
  int top, left, gap;
  const char* label;
  int items;
  const char* lastItem;
  int selected;
};

// Rows 10 and 11 carry zero place values, which tells the test to check only their label and
// items.
const ChoiceCase kChoiceCases[] = {
    {0, In::kNormal, Host::kGroupBox3, 42, 20, 180, "Modbus Baudrate", 7, "57600", -1},
    {14, In::kNormal, Host::kGroupBox3, 397, 20, 180, "Function Select", 8,
     "baseline Devivtive data", -1},
    {13, In::kNormal, Host::kBody3, 129, 20, 180, "Background AutoSave", 2, "Manual save", -1},
    {0, In::kEngineering, Host::kBody3, 45, 20, 180, "Modbus Baudrate", 7, "57600", -1},
    {14, In::kEngineering, Host::kBody3, 523, 20, 180, "Function Select", 8,
     "baseline Devivtive data", -1},
    {10, In::kBoth, Host::kBody3, 0, 0, 0, "Application", 4, "interf. Bypass", -1},
    {11, In::kBoth, Host::kBody3, 0, 0, 0, "Dielectric Const.", 3, "Water-based/>10", -1},
    {15, In::kBoth, Host::kBody1, 30, 1100, 80, "Table Type", 3, "2m", -1},
    {16, In::kBoth, Host::kBody1, 30, 500, 80, "Motor Port", 15, "COM15", 0},
    {17, In::kBoth, Host::kBody1, 206, 190, 100, "Output Select", 2, "Output 2", -1},
    {18, In::kBoth, Host::kBody1, 206, 410, 50, "HP Port", 15, "COM15", 0},
    {19, In::kBoth, Host::kBody2, 543, 575, 25, "TM", 5, "60 min", -1},
};

// A button's caption label: its parent, position, text and enabled state after build.
struct ButtonCase {
  int k;
  Host host;
  int top, left;
  const char* caption;
  bool enabled;
};

const ButtonCase kButtonCases[] = {
    {0, Host::kBody1, 70, 300, "Initial", false},
    {2, Host::kBody1, 70, 570, "Connect", true},
    {5, Host::kBody1, 107, 570, "Calibration", false},
    {8, Host::kBody1, 155, 600, "Auto", true},
    {11, Host::kBody1, 342, 577, "懶人按鈕", true},
    {12, Host::kBody1, 377, 475, "產品日期及序號寫入", true},
    {17, Host::kBody2, 540, 355, "Get ADC", true},
    {18, Host::kBody2, 540, 470, "Original", true},
    {20, Host::kBody2, 505, 575, "Monitor", true},
    {22, Host::kBody3, 530, 400, "Research", true},
};

// Each test runs twice through the instantiation below, with GetParam() false for the normal and
// true for the engineering layout.
class LayoutTest : public MainWindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LayoutTest, FieldsStandWhereTheTablesSay) {
  const bool engineering = GetParam();
  Build(engineering);
  for (const FieldCase& c : kFieldCases) {
    // Rows meant only for the other layout are skipped rather than checked for absence.
    if (!Applies(c.layout, engineering)) continue;
    SCOPED_TRACE(testing::Message() << "field " << c.k);
    vx_edit& field = Field(c.k);
    EXPECT_EQ(field.label->parentWidget(), form->build()->HostWidget(c.host));
    EXPECT_EQ(field.label->pos(), QPoint(c.left, c.top));
    // The frame picture's x is the label's left plus gap.
    EXPECT_EQ(field.frame_pictures[0]->x(), c.left + c.gap);
    EXPECT_EQ(field.label->text(), QString::fromUtf8(c.label));
    EXPECT_EQ(field.unit_label->text(), QString::fromUtf8(c.unit));
    EXPECT_EQ(field.text(), QString::fromUtf8(c.text));
    EXPECT_EQ(Tag(field.edit), c.k);
  }
}

TEST_P(LayoutTest, ChoicesStandWhereTheTablesSay) {
  const bool engineering = GetParam();
  Build(engineering);
  for (const ChoiceCase& c : kChoiceCases) {
    if (!Applies(c.layout, engineering)) continue;
    SCOPED_TRACE(testing::Message() << "choice " << c.k);
    vx_combobox& choice = Choice(c.k);
    // A zero top and left marks a row whose place is not checked.
    if (c.top != 0 || c.left != 0) {
      EXPECT_EQ(choice.label->parentWidget(), form->build()->HostWidget(c.host));
      EXPECT_EQ(choice.label->pos(), QPoint(c.left, c.top));
      EXPECT_EQ(choice.frame_pictures[0]->x(), c.left + c.gap);
    }
    EXPECT_EQ(choice.label->text(), QString::fromUtf8(c.label));
    EXPECT_EQ(choice.combo->count(), c.items);
    // items must be at least one, since the last item is read at items - 1.
    EXPECT_EQ(choice.combo->itemText(c.items - 1), QString::fromUtf8(c.lastItem));
    EXPECT_EQ(choice.combo->currentIndex(), c.selected);
    EXPECT_EQ(Tag(choice.combo), c.k);
  }
}

TEST_P(LayoutTest, ButtonsStandWhereTheTablesSay) {
  Build(GetParam());
  for (const ButtonCase& c : kButtonCases) {
    SCOPED_TRACE(testing::Message() << "button " << c.k);
    vx_ellipse_button& button = Button(c.k);
    EXPECT_EQ(button.caption->parentWidget(), form->build()->HostWidget(c.host));
    EXPECT_EQ(button.caption->pos(), QPoint(c.left, c.top));
    EXPECT_EQ(button.caption->text(), QString::fromUtf8(c.caption));
    EXPECT_EQ(button.caption->isEnabled(), c.enabled);
    EXPECT_EQ(Tag(button.caption), c.k);
  }
}

// Every field, choice and button index from zero to its count must carry its own index as Tag, and
// buttons 0, 1, 3, 4 and 5 start disabled in both layouts.
TEST_P(LayoutTest, EveryNumberedControlCarriesItsTag) {
  Build(GetParam());
  for (int k = 0; k < kFieldCount; ++k) EXPECT_EQ(Tag(Field(k).edit), k);
  for (int k = 0; k < kChoiceCount; ++k) EXPECT_EQ(Tag(Choice(k).combo), k);
  for (int k = 0; k < kButtonCount; ++k) EXPECT_EQ(Tag(Button(k).caption), k);
  for (int k : {0, 1, 3, 4, 5}) EXPECT_FALSE(Button(k).caption->isEnabled()) << k;
}

// Group box 0 and picture 3 show in both layouts; boxes 1 and 2, pictures 0 to 2, the gauges and
// captions 1 to 3 only in engineering; box 3 only in normal.
TEST_P(LayoutTest, OnlyTheLayoutsElementsAreVisible) {
  const bool engineering = GetParam();
  Build(engineering);
  const WindowBuild& build = *form->build();
  EXPECT_TRUE(build.group_boxes[0]->isVisible());
  EXPECT_EQ(build.group_boxes[1]->isVisible(), engineering);
  EXPECT_EQ(build.group_boxes[2]->isVisible(), engineering);
  EXPECT_EQ(build.group_boxes[3]->isVisible(), !engineering);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(build.pictures[k]->isVisible(), engineering) << k;
  EXPECT_TRUE(build.pictures[3]->isVisible());
  for (BarGauge* gauge : build.gauges) EXPECT_EQ(gauge->isVisible(), engineering);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(build.captions[k]->isVisible(), engineering) << k;
  // Tabs 0 and 1 are always offered; tabs 2 and 3 only in the engineering layout.
  for (int tab = 0; tab < 4; ++tab) {
    const bool offered = tab < 2 || engineering;
    EXPECT_EQ(build.main_page->tab_captions[tab]->isVisible(), offered) << tab;
    EXPECT_EQ(build.main_page->pictures[tab]->isVisible(), offered) << tab;
  }
  // The normal layout's device parameters sit in "Settnig Group" on the
  // first page; the rest stays on the Setting page that nobody can open.
  EXPECT_EQ(Field(32).edit->isVisible(), !engineering);
  // Choice 5 lives on body 3 and stays hidden in both layouts.
  EXPECT_EQ(Choice(5).combo->parentWidget(), build.main_page->bodies[3]);
  EXPECT_FALSE(Choice(5).combo->isVisible());
}

// Every item of every list, selected in its box, shows from its start: in
// full when the room before the drop arrow holds it, else elided at the
// right. ("Nater-based/>10", the start cut off, is what an edit scrolled to
// the end of its text shows.)
TEST_P(LayoutTest, EveryItemOfEveryListShowsFromItsStartInItsBox) {
  Build(GetParam());
  struct Box {
    QComboBox* combo;
    const QWidget* arrowPanel;
    QStringList items;
  };
  std::vector<Box> boxes;
  // Every numbered choice is checked with its own items.
  for (int k = 0; k < kChoiceCount; ++k) {
    QStringList items = ChoiceItems(k);
    // Choices 10 and 11 also get the items their helpers return for true, so both item sets are
    // measured in the same box.
    if (k == 10) items += ApplicationItems(true);
    if (k == 11) items += DielectricItems(true);
    boxes.push_back({Choice(k).combo, Choice(k).arrow_panel, items});
  }
  const vx_background& strip = *form->build()->title_bar;
  // The title bar's two combos are checked too, using the items they already hold.
  for (int i = 0; i < 2; ++i) {
    QStringList items;
    for (int n = 0; n < strip.combos[i]->count(); ++n) items << strip.combos[i]->itemText(n);
    boxes.push_back({strip.combos[i], strip.arrow_panels[i], items});
  }
  int elided = 0;
  for (const Box& box : boxes) {
    auto* edit = dynamic_cast<ChoiceEdit*>(box.combo->lineEdit());
    ASSERT_NE(edit, nullptr);
    // The room ends before the arrow panel begins.
    const int textLeft = edit->mapTo(box.combo->parentWidget(), QPoint(0, 0)).x() + kLineEditMargin;
    EXPECT_LE(textLeft + edit->room(), box.arrowPanel->x()) << Tag(box.combo);
    const QFontMetrics metrics(edit->font());
    // The list is reloaded so each item can be selected by its index.
    box.combo->clear();
    box.combo->addItems(box.items);
    for (int i = 0; i < box.items.size(); ++i) {
      const QString& item = box.items[i];
      SCOPED_TRACE(testing::Message() << "choice " << Tag(box.combo) << " item \"" << item.toStdString()
                                      << "\"");
      box.combo->setCurrentIndex(i);
      EXPECT_EQ(box.combo->currentText(), item);  // what the operations read stays whole
      EXPECT_EQ(edit->cursorPosition(), 0);       // focused, it shows the start
      const QString shown = edit->shownText();
      EXPECT_LE(metrics.horizontalAdvance(shown), edit->room());
      // An item more than 2 pixels narrower than the room must show whole; within those 2 pixels
      // either whole or elided is accepted, e.g. with room 100 an item 97 wide must be whole and
      // one 99 wide may be either.
      if (metrics.horizontalAdvance(item) < edit->room() - 2) {
        EXPECT_EQ(shown, item);
      } else if (shown != item) {
        ++elided;
        // An elided text ends in the ellipsis character, the rest is a prefix of the item, and at
        // least three characters remain before the ellipsis.
        ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        EXPECT_TRUE(item.startsWith(shown.chopped(1))) << shown.toStdString();
        EXPECT_GE(shown.size(), 4) << shown.toStdString();
      }
    }
  }
  // The boxes are narrower than some items in both layouts.
  EXPECT_GT(elided, 0);
}

// The third argument names the two runs Normal and Engineering.
INSTANTIATE_TEST_SUITE_P(BothLayouts, LayoutTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Engineering" : "Normal"; });

// Checks the engineering layout's parameter page: group box frames and titles, pictures placed
// relative to one another, gauges and captions.
TEST_F(MainWindowTest, ParameterPageGroupBoxesPicturesAndCaptions) {
  Build(true);
  const WindowBuild& build = *form->build();
  // Boxes 2 and 3 share the corner (360, 4); one shows only in engineering and the other only in
  // normal.
  const QRect boxes[4] = {{5, 4, 340, 273}, {5, 281, 340, 175}, {360, 4, 340, 145}, {360, 4, 340, 460}};
  const char* titles[4] = {"Output 1_2", "Data Monitor", "ADC Data", "Settnig Group"};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(build.group_boxes[k]->geometry(), boxes[k]) << k;
    EXPECT_EQ(build.group_boxes[k]->title(), QString::fromLatin1(titles[k]));
  }
  const QLabel* scale1 = build.pictures[1];
  const QLabel* tank = build.pictures[0];
  EXPECT_EQ(scale1->pos(), QPoint(355, 160));
  // The tank overlaps scale 1 by 20 pixels: with scale 1 at x 355 and 60 wide, the tank would
  // start at x 395.
  EXPECT_EQ(tank->pos(), QPoint(scale1->x() + scale1->width() - 20, 130));
  // Picture 2 starts 30 pixels before the tank's right edge.
  EXPECT_EQ(build.pictures[2]->pos(), QPoint(tank->x() + tank->width() - 30, 160));
  const QWidget* body0 = build.main_page->bodies[0];
  // Picture 3's bottom stays 2 pixels above the bottom of body 0.
  EXPECT_EQ(build.pictures[3]->y() + build.pictures[3]->height() + 2, body0->height());
  EXPECT_EQ(build.gauges[0]->geometry(), QRect(386, 169, 28, 231));
  EXPECT_EQ(build.gauges[1]->geometry(), QRect(657, 169, 28, 231));

  EXPECT_EQ(build.captions[0]->text(), QStringLiteral("Ver 0.0.60 (2019/06/11 18:00:00)"));
  EXPECT_EQ(build.captions[0]->pos(), QPoint(10, 560));
  // Caption 2 sits right under scale 1, caption 1 starts 80 pixels past caption 2's right edge,
  // and caption 3 95 pixels past caption 1's.
  EXPECT_EQ(build.captions[2]->pos(), QPoint(365, scale1->y() + scale1->height()));
  const QLabel* output1 = build.captions[2];
  EXPECT_EQ(build.captions[1]->pos(), QPoint(output1->x() + output1->width() + 80, output1->y()));
  EXPECT_EQ(build.captions[3]->x(), build.captions[1]->x() + build.captions[1]->width() + 95);
  EXPECT_EQ(build.captions[10]->text(), QStringLiteral("Postion"));
  EXPECT_EQ(build.captions[10]->parentWidget(), build.group_boxes[2]);
  EXPECT_EQ(build.captions[10]->pos(), QPoint(175, 10));
  EXPECT_EQ(build.captions[7]->text(), QStringLiteral("Excel Setting"));
  EXPECT_EQ(build.captions[7]->pos(), QPoint(10, 315));
}

// Checks the window's frame after Build(): title and size, the connection strip's start values and
// list sizes, the five timers, and the echo chart.
TEST_F(MainWindowTest, FrameStripTimersAndChart) {
  Build();
  EXPECT_EQ(form->windowTitle(), QStringLiteral("TAVRO"));
  EXPECT_EQ(form->size(), QSize(TForm1::kWidth, TForm1::kHeight));
  const MainWindowHandles& window = mainWindow();
  EXPECT_EQ(window.id_field->text(), QStringLiteral("1"));
  EXPECT_EQ(window.baud_box->currentText(), QStringLiteral("9600"));
  EXPECT_EQ(window.port_box->currentText(), QStringLiteral("COM1"));
  EXPECT_EQ(window.baud_box->count(), 8);
  EXPECT_EQ(window.port_box->count(), 99);

  // The timers have their intervals set but none runs straight after the build.
  const std::pair<QTimer*, int> timers[] = {{&form->Timer1, 500}, {&form->Timer2, 500},
                                            {&form->Timer3, 1000}, {&form->Timer4, 1000},
                                            {&form->Timer5, 1000}};
  for (const auto& [timer, interval] : timers) {
    EXPECT_EQ(timer->interval(), interval);
    EXPECT_FALSE(timer->isActive());
  }

  const WindowBuild& build = *form->build();
  EXPECT_EQ(build.main_page->bodies[0]->parentWidget(), form.get());
  EXPECT_EQ(build.echo_chart_view->parentWidget(), build.main_page->bodies[2]);
  EXPECT_EQ(build.echo_chart_view->geometry(), QRect(5, 5, 696, 457));
  QChart* chart = window.echo_chart;
  EXPECT_EQ(chart->title(), QStringLiteral("TDR Echo Curve"));
  EXPECT_TRUE(chart->titleFont().bold());
  EXPECT_FALSE(chart->legend()->isVisible());
  // Series 0, 1 and 2 are drawn red, black and dark green, with visible points of marker size 1.
  const QColor colours[3] = {Qt::red, Qt::black, Qt::darkGreen};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(window.echo_series[i]->color(), colours[i]);
    EXPECT_TRUE(window.echo_series[i]->pointsVisible());
    EXPECT_EQ(window.echo_series[i]->markerSize(), 1);
  }
  // The marker lines start with no points; each is a red pen 3 pixels wide.
  for (QLineSeries* mark : window.echo_marks) {
    EXPECT_EQ(mark->pen().color(), QColor(Qt::red));
    EXPECT_EQ(mark->pen().width(), 3);
    EXPECT_EQ(mark->count(), 0);
  }
  // Field 82's label is placed over the chart view rather than on a page body.
  EXPECT_EQ(Field(82).label->parentWidget(), build.echo_chart_view);
}

// Appending two points to the middle curve must stretch the single vertical axis to cover at least
// -50 to 1200.
TEST_F(MainWindowTest, LeftAxisFollowsTheCurves) {
  Build(true);
  QLineSeries* curve = mainWindow().echo_series[1];
  curve->append(0, -50);
  curve->append(4000, 1200);
  // The axis is checked only after pending events are handled, so the range update has been
  // applied.
  QCoreApplication::processEvents();
  const auto axes = mainWindow().echo_chart->axes(Qt::Vertical);
  ASSERT_EQ(axes.size(), 1);
  const auto* left = static_cast<QValueAxis*>(axes.first());
  EXPECT_LE(left->min(), -50);
  EXPECT_GE(left->max(), 1200);
}

}  // namespace
}  // namespace tavro::test
