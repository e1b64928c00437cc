// The chart's side: the view button's three modes, the markers' rectangles
// and the points' tooltips, on curves set by hand.
#include <QChart>
#include <QCoreApplication>
#include <QLineSeries>
#include <QToolTip>
#include <QValueAxis>

#include "echo/echo_controls.h"
#include "echo/echo_plot.h"
#include "echo/echo_state.h"
#include "echo/gathered_plots.h"
#include "tests/echo/echo_fixture.h"

namespace tavro::test {
namespace {

// Sample i holds 2048 + i % 1000, so a point tells its index.
void FillRamp(int curve) {
  auto& samples = echoState().EchoSamples[static_cast<size_t>(curve)];
  for (int i = 0; i < kEchoCurveLength; ++i) samples[static_cast<size_t>(i)] = static_cast<int16_t>(2048 + i % 1000);
}

::testing::AssertionResult Shows(const QList<QPointF>& points, int count, int64_t firstLabel) {
  if (points.size() != count) return ::testing::AssertionFailure() << points.size() << " points";
  for (int k = 0; k < count; ++k) {
    const QPointF expected(k, 2048 + (firstLabel + k) % 1000);
    if (points[k] != expected) return ::testing::AssertionFailure() << "point " << k << " is " << points[k].x() << ", " << points[k].y();
  }
  return ::testing::AssertionSuccess();
}

TEST_F(EchoWindowTest, ViewButtonCyclesOriginalShiftPeakClearOnEachRow) {
  for (int curve = 0; curve < kEchoCurveCount; ++curve) {
    SCOPED_TRACE(curve);
    FillRamp(curve);
    echoState().EchoShift[static_cast<size_t>(curve)] = 1100;
    SetEchoWindow(curve, "1000", "800");
    ASSERT_EQ(Button(ViewButton(curve)).caption->text(), "Original");

    ClickButton(ViewButton(curve));
    EXPECT_EQ(Button(ViewButton(curve)).caption->text(), "Shift Peak");
    EXPECT_TRUE(Shows(SeriesPoints(curve), 700, 1100)) << "x 0 ... 699 for samples 1100 ... 1799";
    EXPECT_EQ(echoState().labelOffset[static_cast<size_t>(curve)], 1100);

    ClickButton(ViewButton(curve));
    EXPECT_EQ(Button(ViewButton(curve)).caption->text(), "Clear");
    EXPECT_TRUE(SeriesPoints(curve).isEmpty());

    ClickButton(ViewButton(curve));
    EXPECT_EQ(Button(ViewButton(curve)).caption->text(), "Original");
    EXPECT_TRUE(Shows(SeriesPoints(curve), 800, 1000)) << "the plain window again";
  }
  EXPECT_TRUE(messages->messages.empty());
}

TEST_F(EchoWindowTest, ViewsStayInsideTheCurveWhateverTheShiftOrTheFields) {
  FillRamp(1);
  struct Case {
    int16_t shift;
    const char* start;
    const char* length;
    int shiftPeakPoints;  // points of "Shift Peak"
    int originalPoints;   // and of "Original" after the "Clear"
  };
  const Case cases[] = {
      {32767, "1000", "800", 0, 800},        // a shift reference beyond the curve
      {-32768, "0", "100", 100, 100},        // one before it: only samples 0 ... 99
      {29990, "29900", "4000", 10, 100},     // a window past the end
      {100, "-50", "100", 0, 50},            // a negative start
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shift);
    echoState().EchoShift[1] = c.shift;
    echoState().echoViewMode[1] = kViewOriginal;
    SetEchoWindow(1, c.start, c.length);
    ClickButton(ViewButton(1));
    EXPECT_EQ(SeriesPoints(1).size(), c.shiftPeakPoints);
    ClickButton(ViewButton(1));
    ClickButton(ViewButton(1));
    EXPECT_EQ(SeriesPoints(1).size(), c.originalPoints);
  }
  // "Shift Peak" below sample 0: the first sample keeps its place.
  EXPECT_EQ(SeriesPoints(1).front(), QPointF(50, 2048));
}

TEST_F(EchoWindowTest, AStartThatIsNotANumberChangesNothingAndAnEmptyLengthDrawsNothing) {
  FillRamp(2);
  SetEchoWindow(2, "1000", "800");
  ClickButton(ViewButton(2));  // "Shift Peak" from 0
  ASSERT_EQ(SeriesPoints(2).size(), 1800);
  SetEchoWindow(2, "1k", "800");
  ClickButton(ViewButton(2));
  EXPECT_EQ(messages->messages, std::vector<std::string>{"'1k' is not a valid integer value"});
  EXPECT_EQ(Button(ViewButton(2)).caption->text(), "Shift Peak");
  EXPECT_EQ(echoState().echoViewMode[2], kViewShiftPeak);
  EXPECT_EQ(SeriesPoints(2).size(), 1800);
  // An empty length: the mode moves on, the series is left as it is.
  SetEchoWindow(2, "1000", "");
  ClickButton(ViewButton(2));  // "Clear"
  ClickButton(ViewButton(2));  // "Original"
  EXPECT_EQ(Button(ViewButton(2)).caption->text(), "Original");
  EXPECT_TRUE(SeriesPoints(2).isEmpty());
}

TEST_F(EchoWindowTest, MarkersAreDrawnStrictlyInsideCurveZerosWindow) {
  EchoState& state = echoState();
  state.EchoSamples[0].fill(2048);
  state.EchoSamples[0][1200] = 2000;
  state.EchoSamples[0][1500] = 3000;
  // max (never drawn), first inside, second at the window's start, end at its end.
  state.EchoMarkers = {1500, 1200, 1000, 1800};
  mainWindow().echo_marks[2]->append({{1, 1}, {2, 2}});  // a rectangle left from before
  SetEchoWindow(0, "1000", "800");
  DrawEchoMarkers();
  EXPECT_EQ(MarkPoints(1), (QList<QPointF>{{-200, 1600}, {600, 1600}, {600, 2400}, {-200, 2400}, {-200, 1600}}));
  for (int shape : {0, 2, 3}) EXPECT_TRUE(MarkPoints(shape).isEmpty()) << shape;
  // The end echo inside: shape 0.
  state.EchoMarkers[3] = 1799;
  DrawEchoMarkers();
  EXPECT_EQ(MarkPoints(0).size(), 5);
  EXPECT_EQ(MarkPoints(0)[0], QPointF(399, 1648));
  for (QLineSeries* mark : mainWindow().echo_marks) {
    EXPECT_EQ(mark->pen().color(), QColor(Qt::red));
    EXPECT_EQ(mark->pen().width(), 3);
  }
  // Empty fields: a window of nothing, no rectangles and no error.
  SetEchoWindow(0, "", "");
  DrawEchoMarkers();
  for (int shape = 0; shape < 4; ++shape) EXPECT_TRUE(MarkPoints(shape).isEmpty()) << shape;
}

TEST_F(EchoWindowTest, APointRestedOnShowsItsSampleIndexAndValue) {
  FillRamp(0);
  SetEchoWindow(0, "1000", "800");
  PlotEchoCurve(0, 1000, 800);
  QLineSeries* series = mainWindow().echo_series[0];
  emit series->hovered(QPointF(3.2, 2050), true);
  EXPECT_EQ(QToolTip::text(), "1003: 2051");
}

// The curve or gathered plot that holds `point`.
QXYSeries* SeriesThrough(const QPointF& point) {
  std::vector<QLineSeries*> lines = GatheredPlots();
  lines.insert(lines.end(), mainWindow().echo_series.begin(), mainWindow().echo_series.end());
  for (QLineSeries* line : lines) {
    if (line->points().contains(point)) return line;
  }
  return nullptr;
}

// The monitor gathers acquisitions of curve 0, each with its own window: a
// point rested on shows its own sample index and value, and the axes take
// in every acquisition gathered.
TEST_F(EchoWindowTest, GatheredAcquisitionsKeepTheirOwnLabels) {
  FillRamp(0);
  echoState().accumulateCurve0 = true;
  SetEchoWindow(0, "100", "400");
  PlotEchoCurve(0, 100, 400);
  SetEchoWindow(0, "1000", "100");
  PlotEchoCurve(0, 1000, 100);
  struct Case {
    QPointF point;  // x from the start of its window, the sample there
    const char* tip;
  };
  const Case cases[] = {{{300, 2448}, "400: 2448"}, {{50, 2098}, "1050: 2098"}, {{50, 2198}, "150: 2198"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tip);
    QXYSeries* series = SeriesThrough(c.point);
    ASSERT_NE(series, nullptr);
    emit series->hovered(c.point + QPointF(0.2, 0), true);
    EXPECT_EQ(QToolTip::text(), c.tip);
  }
  QCoreApplication::processEvents();  // the axes follow
  const auto* x = static_cast<QValueAxis*>(mainWindow().echo_chart->axes(Qt::Horizontal).at(0));
  EXPECT_EQ(x->max(), 399);

  // A plot that does not gather shows its window alone.
  echoState().accumulateCurve0 = false;
  PlotEchoCurve(0, 1000, 100);
  EXPECT_EQ(mainWindow().echo_chart->series().size(), 11);  // 3 curves, 4 outlines, 4 check overlays
  QCoreApplication::processEvents();
  EXPECT_EQ(x->max(), 99);
}

}  // namespace
}  // namespace tavro::test
