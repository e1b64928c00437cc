// A long monitor session on the chart, the real window offscreen: curve 0
// gathers a window of 2000 samples a tick for 500 ticks (a million points
// at the end), each tick's samples those of the simulated transmitter's
// curve with a little noise of its own.
//
// Per tick: the plot itself (what the tick's handler costs the
// user-interface thread) and the plot until the chart view has painted. The
// figures are the ratios of the last 50 ticks' median to the first 50 ticks'
// (the session's own start is the peer): a flat cost gives 1. Exits
// non-zero when either misses its goal.
#include <QApplication>
#include <QChartView>
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "app/main_window/tform1.h"
#include "app/shell/shell_state.h"
#include "bench/support/figures.h"
#include "bench/support/offscreen_window.h"
#include "echo/echo_controls.h"
#include "echo/echo_plot.h"
#include "echo/echo_state.h"
#include "echo/gathered_plots.h"
#include "sim/echo_curve.h"
#include "widgets/main_window_handles.h"
#include "widgets/window_controls.h"

namespace {

using tavro::bench::Median;
using tavro::bench::Ms;

using SteadyClock = std::chrono::steady_clock;

constexpr int kTicks = 500;
constexpr int kSamples = 2000;
constexpr int kFirstIndex = 1000;
constexpr int kCompared = 50;
constexpr double kFlatGoal = 1.5;

class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

double Ratio(const std::vector<double>& ticks) {
  const double first = Median({ticks.begin(), ticks.begin() + kCompared});
  const double last = Median({ticks.end() - kCompared, ticks.end()});
  return first > 0 ? last / first : 0;
}

}  // namespace

int main(int argc, char** argv) {
  tavro::bench::OffscreenBenchApp app(argc, argv);
  tavro::shellState().engineering_mode = true;
  auto form = std::make_unique<tavro::TForm1>();
  form->FormCreate();
  form->show();
  form->build()->main_page->showTab(2);  // the Calibration page

  tavro::EchoState& state = tavro::echoState();
  const std::vector<int16_t> curve = tavro::sim::SynthesizeEcho({});
  tavro::SetFieldText(tavro::StartField(0), QString::number(kFirstIndex));
  tavro::SetFieldText(tavro::LengthField(0), QString::number(kSamples));
  state.accumulateCurve0 = true;
  PaintCounter counter;
  form->build()->echo_chart_view->viewport()->installEventFilter(&counter);

  std::vector<double> plots, painted;
  uint32_t noise = 12345;
  for (int tick = 0; tick < kTicks; ++tick) {
    for (int i = kFirstIndex; i < kFirstIndex + kSamples; ++i) {
      noise = noise * 1664525u + 1013904223u;
      state.EchoSamples[0][static_cast<size_t>(i)] =
          static_cast<int16_t>(curve[static_cast<size_t>(i)] + static_cast<int>(noise >> 28) - 8);
    }
    QCoreApplication::processEvents();
    const int before = counter.paints;
    const auto start = SteadyClock::now();
    tavro::PlotEchoCurve(0, kFirstIndex, kSamples);
    plots.push_back(Ms(SteadyClock::now() - start));
    while (counter.paints == before) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();  // the axes follow on a zero timer
    painted.push_back(Ms(SteadyClock::now() - start));
  }
  const size_t plotsShown = tavro::GatheredPlots().size();
  form.reset();
  if (plotsShown != kTicks) {
    std::fprintf(stderr, "%zu gathered plots, not %d\n", plotsShown, kTicks);
    return 1;
  }

  std::printf("Monitor session on the chart: %d ticks of %d samples gathered on curve 0\n", kTicks, kSamples);
  const auto report = [](const char* what, const std::vector<double>& ticks) {
    std::printf("  %-28s first %d ticks median %7.2f ms, last %d median %7.2f ms (max %.2f)\n", what, kCompared,
                Median({ticks.begin(), ticks.begin() + kCompared}), kCompared,
                Median({ticks.end() - kCompared, ticks.end()}), *std::max_element(ticks.begin(), ticks.end()));
  };
  report("the tick's plot", plots);
  report("the plot until painted", painted);
  const double ratio = Ratio(plots), paintedRatio = Ratio(painted);
  std::printf("  the tick's plot, last to first: %.3f (goal <= %.1f: %s)\n", ratio, kFlatGoal,
              ratio <= kFlatGoal ? "met" : "missed");
  std::printf("  until painted, last to first: %.3f (goal <= %.1f: %s)\n", paintedRatio, kFlatGoal,
              paintedRatio <= kFlatGoal ? "met" : "missed");
  return ratio <= kFlatGoal && paintedRatio <= kFlatGoal ? 0 : 1;
}
