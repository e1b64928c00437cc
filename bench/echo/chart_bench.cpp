// The echo chart against a bare Qt Charts view given the same curves in the
// same run, both offscreen at the chart's size, each change timed until its
// view has painted:
//
//   - one curve of 30000 samples plotted, and the three curves plotted;
//   - the "Shift Peak" redraw of curve 0 (from sample 1200 to the end);
//   - a zoom of the x axis into 2000 samples of the three curves;
//   - a monitor tick after 1000 ticks: curve 0 gathers a window of 2000
//     samples a tick (the bare view adds each tick's points as a series of
//     their own, as the chart once did), and a zoom of those 1000 plots.
//
// The bare view is a QChartView with two value axes and three line series
// in one-pixel pens, handed prepared points and their ranges. The goal of
// each figure: at most 0.25 of the bare view's time. Exits non-zero when
// one is missed.
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QLineSeries>
#include <QValueAxis>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "app/main_window/tform1.h"
#include "app/shell/shell_state.h"
#include "bench/support/figures.h"
#include "bench/support/offscreen_window.h"
#include "echo/echo_controls.h"
#include "echo/echo_plot.h"
#include "echo/echo_state.h"
#include "echo/echo_view.h"
#include "echo/gathered_plots.h"
#include "sim/echo_curve.h"
#include "widgets/main_window_handles.h"
#include "widgets/window_controls.h"

namespace {

using tavro::bench::Median;
using tavro::bench::Ms;
using SteadyClock = std::chrono::steady_clock;

constexpr int kLength = tavro::kEchoCurveLength;
constexpr int kShift = 1200;
constexpr double kZoomFrom = 10000, kZoomTo = 11999;
constexpr int kTickFirst = 1000, kTickSamples = 2000, kTicks = 1000;
constexpr int kRuns = 7;
constexpr int kTickRuns = 5;
constexpr int kGatheredZoomRuns = 3;  // the bare view takes seconds for each
constexpr double kGoal = 0.25;
const QColor kColours[3] = {Qt::red, Qt::black, Qt::darkGreen};

class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// Time of `change` and the events after it until the view has painted and
// nothing more is waiting (the axes follow new points on a zero timer).
double UntilPainted(PaintCounter& counter, const std::function<void()>& change) {
  QCoreApplication::processEvents();
  const int before = counter.paints;
  const auto start = SteadyClock::now();
  change();
  while (counter.paints == before) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  for (int seen = -1; seen != counter.paints;) {
    seen = counter.paints;
    QCoreApplication::processEvents();
  }
  return Ms(SteadyClock::now() - start);
}

// Noise of a few counts on a curve, its own for every seed.
std::vector<int16_t> Noisy(const std::vector<int16_t>& curve, uint32_t seed) {
  std::vector<int16_t> noisy(curve);
  for (int16_t& s : noisy) {
    seed = seed * 1664525u + 1013904223u;
    s = static_cast<int16_t>(s + static_cast<int>(seed >> 28) - 8);
  }
  return noisy;
}

QList<QPointF> Points(const std::vector<int16_t>& samples, int from, int end, int firstIndex) {
  QList<QPointF> points;
  points.reserve(end - from);
  for (int i = from; i < end; ++i) points.append(QPointF(i - firstIndex, samples[static_cast<size_t>(i)]));
  return points;
}

struct Range {
  double minY, maxY;
};

Range YRange(const std::vector<const QList<QPointF>*>& curves) {
  Range r{1e9, -1e9};
  for (const QList<QPointF>* curve : curves) {
    for (const QPointF& p : *curve) {
      r.minY = std::min(r.minY, p.y());
      r.maxY = std::max(r.maxY, p.y());
    }
  }
  return r;
}

// A bare Qt Charts view at the echo chart's size.
struct BareView {
  QChartView view;
  QChart* chart = new QChart;
  QValueAxis* x = new QValueAxis;
  QValueAxis* y = new QValueAxis;
  std::vector<QLineSeries*> curves;
  PaintCounter counter;

  BareView() {
    chart->setBackgroundBrush(Qt::white);
    chart->setBackgroundRoundness(0);
    chart->legend()->hide();
    chart->setTitle(QStringLiteral("TDR Echo Curve"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (const QColor& colour : kColours) curves.push_back(AddSeries(colour));
    view.setChart(chart);
    view.setRenderHint(QPainter::Antialiasing, false);
    view.resize(696, 457);
    view.show();
    view.viewport()->installEventFilter(&counter);
  }

  QLineSeries* AddSeries(const QColor& colour, const QList<QPointF>& points = {}) {
    auto* series = new QLineSeries;
    series->replace(points);
    chart->addSeries(series);
    QPen pen(colour);
    pen.setWidth(1);
    series->setPen(pen);
    series->attachAxis(x);
    series->attachAxis(y);
    return series;
  }

  void Show(double x0, double x1, const Range& r) {
    x->setRange(x0, x1);
    y->setRange(r.minY, r.maxY);
  }
};

struct Figure {
  const char* what;
  std::vector<double> tool, bare;
};

}  // namespace

int main(int argc, char** argv) {
  tavro::bench::OffscreenBenchApp app(argc, argv);
  tavro::shellState().engineering_mode = true;
  auto form = std::make_unique<tavro::TForm1>();
  form->FormCreate();
  form->show();
  form->build()->main_page->showTab(2);  // the Calibration page
  PaintCounter toolCounter;
  form->build()->echo_chart_view->viewport()->installEventFilter(&toolCounter);
  QChart* toolChart = tavro::mainWindow().echo_chart;
  auto* toolX = static_cast<QValueAxis*>(toolChart->axes(Qt::Horizontal).at(0));
  BareView bare;

  // The same curves for both.
  const std::vector<int16_t> echo = tavro::sim::SynthesizeEcho({});
  tavro::EchoState& state = tavro::echoState();
  std::vector<QList<QPointF>> full;
  for (int c = 0; c < 3; ++c) {
    const std::vector<int16_t> curve = Noisy(echo, 11u + static_cast<uint32_t>(c));
    std::copy(curve.begin(), curve.end(), state.EchoSamples[static_cast<size_t>(c)].begin());
    full.push_back(Points(curve, 0, kLength, 0));
    tavro::SetFieldText(tavro::StartField(c), QStringLiteral("0"));
    tavro::SetFieldText(tavro::LengthField(c), QString::number(kLength));
  }
  state.EchoShift = {kShift, kShift, kShift};
  state.accumulateCurve0 = false;
  QList<QPointF> shiftPoints;
  for (int i = kShift; i < kLength; ++i) shiftPoints.append(QPointF(i - kShift, full[0][i].y()));
  const Range one = YRange({&full[0]});
  const Range three = YRange({&full[0], &full[1], &full[2]});
  const Range shift = YRange({&shiftPoints});

  const auto clearTool = [&] {
    for (QLineSeries* series : tavro::mainWindow().echo_series) series->clear();
    QCoreApplication::processEvents();
  };
  const auto clearBare = [&] {
    for (QLineSeries* series : bare.curves) series->clear();
    QCoreApplication::processEvents();
  };

  Figure plotOne{"one curve of 30000 plotted", {}, {}};
  Figure plotThree{"three curves of 30000 plotted", {}, {}};
  Figure shiftPeak{"\"Shift Peak\" redraw", {}, {}};
  Figure zoom{"zoom into 2000 samples", {}, {}};
  for (int run = 0; run < kRuns; ++run) {
    clearTool();
    plotOne.tool.push_back(UntilPainted(toolCounter, [] { tavro::PlotEchoCurve(0, 0, kLength); }));
    clearBare();
    plotOne.bare.push_back(UntilPainted(bare.counter, [&] {
      bare.curves[0]->replace(full[0]);
      bare.Show(0, kLength - 1, one);
    }));

    state.echoViewMode[0] = tavro::kViewOriginal;
    shiftPeak.tool.push_back(UntilPainted(toolCounter, [] { tavro::CycleEchoView(0); }));
    shiftPeak.bare.push_back(UntilPainted(bare.counter, [&] {
      bare.curves[0]->replace(shiftPoints);
      bare.Show(0, kLength - kShift - 1, shift);
    }));

    clearTool();
    plotThree.tool.push_back(UntilPainted(toolCounter, [] {
      for (int c = 0; c < 3; ++c) tavro::PlotEchoCurve(c, 0, kLength);
    }));
    clearBare();
    plotThree.bare.push_back(UntilPainted(bare.counter, [&] {
      for (int c = 0; c < 3; ++c) bare.curves[static_cast<size_t>(c)]->replace(full[static_cast<size_t>(c)]);
      bare.Show(0, kLength - 1, three);
    }));

    zoom.tool.push_back(UntilPainted(toolCounter, [&] { toolX->setRange(kZoomFrom, kZoomTo); }));
    zoom.bare.push_back(UntilPainted(bare.counter, [&] { bare.x->setRange(kZoomFrom, kZoomTo); }));
    UntilPainted(toolCounter, [&] { toolX->setRange(0, kLength - 1); });
    UntilPainted(bare.counter, [&] { bare.x->setRange(0, kLength - 1); });
  }

  // The monitor: the same ticks for both.
  std::vector<QList<QPointF>> ticks;
  std::vector<std::vector<int16_t>> tickSamples;
  for (int t = 0; t < kTicks + kTickRuns; ++t) {
    tickSamples.push_back(Noisy(echo, 1000u + static_cast<uint32_t>(t)));
    ticks.push_back(Points(tickSamples.back(), kTickFirst, kTickFirst + kTickSamples, kTickFirst));
  }
  clearTool();
  clearBare();
  tavro::SetFieldText(tavro::StartField(0), QString::number(kTickFirst));
  tavro::SetFieldText(tavro::LengthField(0), QString::number(kTickSamples));
  state.accumulateCurve0 = true;
  std::vector<double> toolTicks;
  for (int t = 0; t < kTicks + kTickRuns; ++t) {
    const std::vector<int16_t>& samples = tickSamples[static_cast<size_t>(t)];
    std::copy(samples.begin(), samples.end(), state.EchoSamples[0].begin());
    toolTicks.push_back(UntilPainted(toolCounter, [] { tavro::PlotEchoCurve(0, kTickFirst, kTickSamples); }));
  }
  const size_t gathered = tavro::GatheredPlots().size();
  Figure tick{"monitor tick after 1000 ticks", {toolTicks.end() - kTickRuns, toolTicks.end()}, {}};
  // A zoom redraws every gathered plot.
  Figure gatheredZoom{"zoom after 1000 ticks", {}, {}};
  for (int run = 0; run < kGatheredZoomRuns; ++run) {
    gatheredZoom.tool.push_back(UntilPainted(toolCounter, [&] { toolX->setRange(500, 999); }));
    UntilPainted(toolCounter, [&] { toolX->setRange(0, kTickSamples - 1); });
  }

  std::vector<const QList<QPointF>*> all;
  for (const QList<QPointF>& t : ticks) all.push_back(&t);
  const Range tickRange = YRange(all);
  for (int t = 0; t < kTicks; ++t) bare.AddSeries(Qt::red, ticks[static_cast<size_t>(t)]);
  UntilPainted(bare.counter, [&] { bare.Show(0, kTickSamples - 1, tickRange); });
  for (int t = kTicks; t < kTicks + kTickRuns; ++t) {
    tick.bare.push_back(UntilPainted(bare.counter, [&] { bare.AddSeries(Qt::red, ticks[static_cast<size_t>(t)]); }));
  }
  for (int run = 0; run < kGatheredZoomRuns; ++run) {
    gatheredZoom.bare.push_back(UntilPainted(bare.counter, [&] { bare.x->setRange(500, 999); }));
    UntilPainted(bare.counter, [&] { bare.x->setRange(0, kTickSamples - 1); });
  }
  form.reset();
  if (gathered != static_cast<size_t>(kTicks + kTickRuns)) {
    std::fprintf(stderr, "%zu gathered plots, not %d\n", gathered, kTicks + kTickRuns);
    return 1;
  }

  std::printf("Echo chart against a bare Qt Charts view with the same curves (medians, until painted)\n");
  bool met = true;
  for (const Figure* f : {&plotOne, &plotThree, &shiftPeak, &zoom, &tick, &gatheredZoom}) {
    const double t = Median(f->tool), b = Median(f->bare);
    const double ratio = t / b;
    met = met && ratio <= kGoal;
    std::printf("  %-32s chart %7.2f ms, bare view %8.2f ms: ratio %.4f (goal <= %.2f: %s)\n", f->what, t, b, ratio,
                kGoal, ratio <= kGoal ? "met" : "missed");
  }
  const double firstTicks = Median({toolTicks.begin(), toolTicks.begin() + kTickRuns});
  std::printf("  the chart's monitor tick: the first %d median %.2f ms, after %d ticks %.2f ms (%.2f times)\n",
              kTickRuns, firstTicks, kTicks, Median(tick.tool), Median(tick.tool) / firstTicks);
  std::printf("  the chart's longest tick of the session %.2f ms, longest zoom after it %.2f ms\n",
              *std::max_element(toolTicks.begin(), toolTicks.end()),
              *std::max_element(gatheredZoom.tool.begin(), gatheredZoom.tool.end()));
  return met ? 0 : 1;
}
