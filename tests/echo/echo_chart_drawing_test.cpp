// What the chart draws of the curves: each reduced to the pixel columns of
// its plot area, reaching as high and as low in every column as the full
// curve, through every change of the view; the tooltip reading the full
// samples; the monitor's gathered plots drawn as one picture that follows
// the view, each plot's line still giving its own labels.
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QLineSeries>
#include <QTest>
#include <QToolTip>
#include <QValueAxis>
#include <cmath>
#include <map>

#include "app/main_window/window_build.h"
#include "echo/drawn_curve.h"
#include "echo/echo_controls.h"
#include "echo/echo_plot.h"
#include "echo/echo_points.h"
#include "echo/echo_state.h"
#include "echo/gathered_plots.h"
#include "tests/echo/echo_fixture.h"
#include "widgets/vx_page.h"

namespace tavro::test {
namespace {

// A noisy base line with a one-sample spike and a one-sample dip, a flat run
// and a wide echo.
void FillEcho(int curve) {
  auto& samples = echoState().EchoSamples[static_cast<size_t>(curve)];
  uint32_t noise = 7u + static_cast<uint32_t>(curve);
  for (int i = 0; i < kEchoCurveLength; ++i) {
    noise = noise * 1664525u + 1013904223u;
    double y = 2048 + static_cast<int>(noise >> 27) - 16;
    if (i >= 5000 && i < 9000) y = 1000;
    if (i >= 20000 && i < 20400) y += 1500 * std::sin((i - 20000) * 3.14159265 / 400);
    samples[static_cast<size_t>(i)] = static_cast<int16_t>(y);
  }
  samples[1200] = 4000;
  samples[15000] = 0;
}

// Every column's lowest and highest point within the view.
std::map<int64_t, std::pair<double, double>> Envelope(const QList<QPointF>& points, const PixelGrid& grid) {
  std::map<int64_t, std::pair<double, double>> columns;
  for (const QPointF& p : points) {
    if (p.x() < grid.xMin || p.x() > grid.xMax) continue;
    auto [at, added] = columns.try_emplace(grid.Column(p.x()), p.y(), p.y());
    at->second.first = std::min(at->second.first, p.y());
    at->second.second = std::max(at->second.second, p.y());
  }
  return columns;
}

class EchoChartTest : public EchoWindowTest {
 protected:
  void SetUp() override {
    EchoWindowTest::SetUp();
    form->build()->main_page->showTab(2);  // the Calibration page: the chart is laid out
    QCoreApplication::processEvents();
  }

  QChartView* View() { return form->build()->echo_chart_view; }
  QChart* Chart() { return mainWindow().echo_chart; }
  // The series the chart draws for a curve: its first three.
  QXYSeries* Drawn(int curve) { return static_cast<QXYSeries*>(Chart()->series().at(curve)); }
  QValueAxis* XAxis() { return static_cast<QValueAxis*>(Chart()->axes(Qt::Horizontal).at(0)); }

  // The viewport's pixel where the chart puts `value`.
  QPoint PixelOf(const QPointF& value) {
    return View()->mapFromScene(Chart()->mapToScene(Chart()->mapToPosition(value, Drawn(0))));
  }
  QPointF ValueAt(const QPointF& pixel) {
    return Chart()->mapToValue(Chart()->mapFromScene(View()->mapToScene(QPoint(0, 0)) + pixel), Drawn(0));
  }

  // The chart draws `curve` reduced: as high and as low in every column as
  // its full points, in far fewer points when they outnumber the columns.
  ::testing::AssertionResult DrawnAsTheFullCurve(int curve) {
    QCoreApplication::processEvents();
    const PixelGrid grid = ChartPixelGrid(Chart());
    if (!grid.Valid()) return ::testing::AssertionFailure() << "the chart has no plot area";
    const QList<QPointF> full = SeriesPoints(curve);
    const QList<QPointF> drawn = Drawn(curve)->points();
    if (Envelope(full, grid) != Envelope(drawn, grid)) {
      return ::testing::AssertionFailure() << "the envelopes differ (" << drawn.size() << " points drawn of "
                                           << full.size() << ")";
    }
    if (drawn.size() > 4 * (std::ceil(grid.width) + 1) + 2) {
      return ::testing::AssertionFailure() << drawn.size() << " points drawn on " << grid.width << " pixels";
    }
    return ::testing::AssertionSuccess();
  }
};

TEST_F(EchoChartTest, ACurveIsDrawnReducedToThePixelsAndKeepsEverySample) {
  for (int curve = 0; curve < kEchoCurveCount; ++curve) {
    FillEcho(curve);
    SetEchoWindow(curve, "0", "30000");
    PlotEchoCurve(curve, 0, 30000);
  }
  for (int curve = 0; curve < kEchoCurveCount; ++curve) {
    SCOPED_TRACE(curve);
    EXPECT_EQ(SeriesPoints(curve).size(), 30000) << "the curve keeps every sample";
    EXPECT_TRUE(DrawnAsTheFullCurve(curve));
    EXPECT_LT(Drawn(curve)->count(), 4000);
    EXPECT_EQ(Drawn(curve)->pen(), mainWindow().echo_series[static_cast<size_t>(curve)]->pen());
  }
  // The spike and the dip are drawn where the samples put them.
  const QList<QPointF> drawn = Drawn(0)->points();
  EXPECT_TRUE(drawn.contains(QPointF(1200, 4000)));
  EXPECT_TRUE(drawn.contains(QPointF(15000, 0)));
}

// On the screen: the reduced curve's picture against the picture of every
// sample drawn, column by column. They differ only where a steep line's
// pixels spill into the next column (a few columns, a few rows); a grid
// half a pixel off the screen's would differ in a quarter of them.
TEST_F(EchoChartTest, TheReducedCurveLooksAsTheFullCurveOnTheScreen) {
  FillEcho(0);
  SetEchoWindow(0, "0", "30000");
  PlotEchoCurve(0, 0, 30000);
  QCoreApplication::processEvents();
  const QImage reduced = View()->viewport()->grab().toImage();
  Drawn(0)->replace(SeriesPoints(0));  // every sample, as the chart once drew them
  QCoreApplication::processEvents();
  const QImage full = View()->viewport()->grab().toImage();
  const auto redRows = [](const QImage& image, int x) {
    std::pair<int, int> rows{-1, -1};
    for (int y = 0; y < image.height(); ++y) {
      if (image.pixelColor(x, y) != QColor(Qt::red)) continue;
      if (rows.first < 0) rows.first = y;
      rows.second = y;
    }
    return rows;
  };
  int drawn = 0, differing = 0;
  for (int x = 0; x < full.width(); ++x) {
    const auto a = redRows(reduced, x), b = redRows(full, x);
    if (b.first >= 0) ++drawn;
    if (a == b) continue;
    ++differing;
    EXPECT_LE(std::abs(a.first - b.first), 6) << "column " << x;
    EXPECT_LE(std::abs(a.second - b.second), 6) << "column " << x;
  }
  EXPECT_GT(drawn, 500);
  EXPECT_LE(differing, drawn / 50) << "of " << drawn << " columns";
}

// Each change of the view draws the curve again from its samples: a zoom
// into fewer samples than pixels shows every one of them.
TEST_F(EchoChartTest, EveryChangeOfTheViewDrawsTheCurveAgain) {
  FillEcho(0);
  echoState().EchoShift[0] = 1200;
  SetEchoWindow(0, "0", "30000");
  PlotEchoCurve(0, 0, 30000);
  ASSERT_TRUE(DrawnAsTheFullCurve(0));

  XAxis()->setRange(1000, 1100);  // a zoom
  EXPECT_EQ(Drawn(0)->points(), SeriesPoints(0).mid(999, 103)) << "every sample shown, and one on either side";
  EXPECT_TRUE(DrawnAsTheFullCurve(0));

  XAxis()->setRange(0, 29999);
  EXPECT_TRUE(DrawnAsTheFullCurve(0));
  EXPECT_LT(Drawn(0)->count(), 4000);

  ClickButton(ViewButton(0));  // "Shift Peak": from sample 1200
  ASSERT_EQ(SeriesPoints(0).size(), 28800);
  EXPECT_TRUE(DrawnAsTheFullCurve(0));
  EXPECT_TRUE(Drawn(0)->points().contains(QPointF(0, 4000))) << "the spike now at x = 0";

  ClickButton(ViewButton(0));  // "Clear"
  QCoreApplication::processEvents();
  EXPECT_TRUE(Drawn(0)->points().isEmpty());
  ClickButton(ViewButton(0));  // "Original"
  EXPECT_TRUE(DrawnAsTheFullCurve(0));
  EXPECT_TRUE(Drawn(0)->points().contains(QPointF(1200, 4000)));

  const double before = ChartPixelGrid(Chart()).width;
  View()->resize(1000, 457);
  QCoreApplication::processEvents();
  EXPECT_GT(ChartPixelGrid(Chart()).width, before + 200);
  EXPECT_TRUE(DrawnAsTheFullCurve(0)) << "on the wider plot area";
}

// The pointer resting on the drawn line names the sample it named when every
// sample was drawn: the first whose one-pixel marker (taking the pointer
// within 2.5 pixels) holds it, chosen among all of the curve's samples, not
// only among the points drawn.
TEST_F(EchoChartTest, ThePointersTooltipNamesTheSampleItNamedWhenEverySampleWasDrawn) {
  FillEcho(0);
  SetEchoWindow(0, "1000", "29000");
  PlotEchoCurve(0, 1000, 29000);  // the flat run of samples 5000 ... 8999 at x 4000 ... 7999
  QCoreApplication::processEvents();
  const QList<QPointF> drawn = Drawn(0)->points();
  int notDrawn = 0;
  for (double x : {4400.0, 5000.0, 5730.0, 6400.0, 7100.0}) {
    SCOPED_TRACE(x);
    QTest::mouseMove(View()->viewport(), PixelOf({6000, 3500}));  // off every line: the next move enters
    const QPoint at = PixelOf({x, 1000});
    QTest::mouseMove(View()->viewport(), at);
    // The leftmost sample within 2.5 pixels of the pointer.
    const double first = std::ceil(ValueAt(QPointF(at) - QPointF(2.5, 0)).x());
    EXPECT_EQ(QToolTip::text().toStdString(),
              QStringLiteral("%1: 1000").arg(static_cast<int>(first) + 1000).toStdString());
    if (!drawn.contains(QPointF(first, 1000))) ++notDrawn;
  }
  EXPECT_GT(notDrawn, 0) << "some of them are samples the chart does not draw";
}

// The gathered plots: one picture, redrawn when the view changes, and each
// plot's line still gives its own sample indexes under the pointer.
TEST_F(EchoChartTest, GatheredPlotsAreOnePictureThatFollowsTheViewAndKeepTheirLabels) {
  auto& samples = echoState().EchoSamples[0];
  for (int i = 0; i < kEchoCurveLength; ++i) samples[static_cast<size_t>(i)] = i < 1000 ? 2000 : 3000;
  samples[300] = 2500;   // a spike at x 200 of the first plot
  samples[499] = 1500;   // its last sample
  samples[1099] = 3500;  // the second one's
  echoState().accumulateCurve0 = true;
  SetEchoWindow(0, "100", "400");
  PlotEchoCurve(0, 100, 400);  // x 0 ... 399 at 2000
  SetEchoWindow(0, "1000", "100");
  PlotEchoCurve(0, 1000, 100);  // x 0 ... 99 at 3000
  QCoreApplication::processEvents();
  ASSERT_EQ(GatheredPlots().size(), 2u);
  EXPECT_EQ(Chart()->series().size(), 11) << "the plots are not series of the chart";

  const auto redNear = [&](const QPoint& p) {
    const QImage shot = View()->viewport()->grab().toImage();
    for (int dx = -1; dx <= 1; ++dx) {
      for (int dy = -1; dy <= 1; ++dy) {
        if (shot.pixelColor(p + QPoint(dx, dy)) == QColor(Qt::red)) return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(redNear(PixelOf({300, 2000})));
  EXPECT_TRUE(redNear(PixelOf({200, 2500})));
  EXPECT_TRUE(redNear(PixelOf({50, 3000})));
  EXPECT_FALSE(redNear(PixelOf({300, 3000})));

  // The first sample whose one-pixel marker takes the pointer (2.5 pixels
  // either side), of the plot under it, labelled from that plot's window.
  struct Case {
    QPointF value;
    int labelOffset;
  };
  for (const Case& c : {Case{{300, 2000}, 100}, Case{{50, 3000}, 1000}, Case{{150, 2000}, 100}}) {
    SCOPED_TRACE(c.value.x());
    QTest::mouseMove(View()->viewport(), PixelOf({300, 3000}));  // off every line
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::text().isEmpty(); }, 5000)) << "the tip goes";
    const QPoint at = PixelOf(c.value);
    QTest::mouseMove(View()->viewport(), at);
    const int first = static_cast<int>(std::ceil(ValueAt(QPointF(at) - QPointF(2.5, 0)).x()));
    EXPECT_EQ(QToolTip::text().toStdString(),
              QStringLiteral("%1: %2").arg(first + c.labelOffset).arg(c.value.y()).toStdString());
  }

  // A zoom draws the picture again at the new scale: the spike has left the
  // view, and where it was drawn is blank.
  const QPoint spike = PixelOf({200, 2500});
  const double yMin = static_cast<QValueAxis*>(Chart()->axes(Qt::Vertical).at(0))->min();
  const double yMax = static_cast<QValueAxis*>(Chart()->axes(Qt::Vertical).at(0))->max();
  XAxis()->setRange(0, 99);
  QCoreApplication::processEvents();
  EXPECT_FALSE(redNear(spike));
  EXPECT_TRUE(redNear(PixelOf({50, 2000})));
  EXPECT_TRUE(redNear(PixelOf({50, 3000})));

  // A new range of y: the picture again, from the plots' merged columns.
  static_cast<QValueAxis*>(Chart()->axes(Qt::Vertical).at(0))->setRange(0, 4000);
  QCoreApplication::processEvents();
  EXPECT_TRUE(redNear(PixelOf({50, 2000})));
  EXPECT_TRUE(redNear(PixelOf({50, 3000})));
  EXPECT_FALSE(redNear(PixelOf({50, 2500})));
  static_cast<QValueAxis*>(Chart()->axes(Qt::Vertical).at(0))->setRange(yMin, yMax);

  // A plot that does not gather ends the picture.
  echoState().accumulateCurve0 = false;
  PlotEchoCurve(0, 1000, 100);
  QCoreApplication::processEvents();
  EXPECT_TRUE(GatheredPlots().empty());
  static_cast<QValueAxis*>(Chart()->axes(Qt::Vertical).at(0))->setRange(yMin, yMax);
  XAxis()->setRange(0, 99);
  QCoreApplication::processEvents();
  EXPECT_FALSE(redNear(PixelOf({50, 2000})));
  EXPECT_TRUE(redNear(PixelOf({50, 3000}))) << "curve 0 itself";
}

}  // namespace
}  // namespace tavro::test
