// The echo curve at real speed, the real window offscreen.
//
// (1) "Get ADC" of 4000 samples against the simulated transmitter, from the
// click to the end of Timer2's tick. Model: Timer2's 500 ms, the 500 ms
// after begin, and per chunk of 400 the 500 ms answer wait, the transfer
// and the 50 ms after it. The transfer is measured in the same run by a raw
// probe on the same line: a chunk request written, then a read of exactly
// the reply's length.
//
// (2) The chart: a full 30000-sample curve plotted, its "Shift Peak"
// redraw, and the three curves plotted together, each timed until the
// chart view has painted. The goals (100 ms, 100 ms, 250 ms) are the model;
// bin/echo_chart_bench sets the same redraws against a bare Qt Charts view.
//
// Exits non-zero when a goal is missed.
#include <QApplication>
#include <QChartView>
#include <QLineSeries>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "app/dispatch/operations.h"
#include "app/main_window/tform1.h"
#include "app/shell/shell_state.h"
#include "bench/support/figures.h"
#include "bench/support/offscreen_window.h"
#include "echo/echo_controls.h"
#include "echo/echo_frames.h"
#include "echo/echo_plot.h"
#include "echo/echo_read.h"
#include "echo/echo_state.h"
#include "echo/echo_view.h"
#include "link/message_box.h"
#include "link/serial_port.h"
#include "sim/echo_curve.h"
#include "sim/simulated_bench.h"
#include "widgets/fonts.h"
#include "widgets/main_window_handles.h"
#include "widgets/skin.h"
#include "widgets/window_controls.h"

namespace {

using tavro::bench::Ms;
using tavro::bench::Median;

using SteadyClock = std::chrono::steady_clock;

constexpr int kSamples = 4000;
constexpr int kChunks = kSamples / 400;
constexpr double kTimer2Ms = 500, kBeginMs = 500, kAnswerWaitMs = 500, kAfterChunkMs = 50;
constexpr double kAcquisitionGoal = 1.02;
constexpr double kPlotGoalMs = 100, kShiftGoalMs = 100, kThreeGoalMs = 250;

// Median time from a 400-sample request to the reply's last byte.
double ProbeTransfer(const std::string& path, int runs) {
  tavro::SerialPort port;
  if (!port.Open(path, 9600, 8, 0, 0)) return -1;
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    const auto request = tavro::EchoRequestFrame(1, 1000, 400);
    std::vector<uint8_t> reply(tavro::EchoReplyLength(400));
    uint32_t written = 0, read = 0;
    const auto start = SteadyClock::now();
    if (!port.Write(request.data(), 8, &written) || written != 8) return -1;
    if (!port.Read(reply.data(), static_cast<uint32_t>(reply.size()), &read) || read != reply.size()) return -1;
    times.push_back(Ms(SteadyClock::now() - start));
  }
  port.Close();
  return Median(times);
}

// Counts the chart view's paints.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// Time of `change` and the events after it until the chart has painted.
double UntilPainted(PaintCounter& counter, const std::function<void()>& change) {
  QCoreApplication::processEvents();
  const int before = counter.paints;
  const auto start = SteadyClock::now();
  change();
  while (counter.paints == before) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  // The axes follow on a zero timer; their repaint belongs to the redraw.
  QCoreApplication::processEvents();
  return Ms(SteadyClock::now() - start);
}

}  // namespace

int main(int argc, char** argv) {
  tavro::bench::OffscreenBenchApp app(argc, argv);

  tavro::sim::SimulatedBench bench;
  const double transferBefore = ProbeTransfer(bench.DevicePath(tavro::sim::Device::kTransmitter), 11);
  if (transferBefore < 0) {
    std::fprintf(stderr, "the raw probe got no answer\n");
    return 1;
  }

  tavro::shellState().engineering_mode = true;
  auto form = std::make_unique<tavro::TForm1>();
  form->FormCreate();
  form->show();
  form->build()->main_page->showTab(2);  // the Calibration page

  // (1) Acquisitions, click to the tick's end.
  double tickEnded = 0;
  SteadyClock::time_point clicked;
  tavro::operations().timer2_tick = [&](QTimer& timer2) {
    tavro::Timer2Timer(timer2);
    tickEnded = Ms(SteadyClock::now() - clicked);
  };
  tavro::SetFieldText(tavro::StartField(0), QStringLiteral("1000"));
  tavro::SetFieldText(tavro::LengthField(0), QString::number(kSamples));
  std::vector<double> runs;
  for (int run = 0; run < 3; ++run) {
    tickEnded = 0;
    clicked = SteadyClock::now();
    tavro::mainWindow().command_buttons.at(tavro::GetAdcButton(0))->caption->click();
    if (!QTest::qWaitFor([&] { return tickEnded > 0; }, 60000) ||
        tavro::mainWindow().echo_series[0]->count() != kSamples) {
      std::fprintf(stderr, "the acquisition did not complete\n");
      return 1;
    }
    runs.push_back(tickEnded);
  }
  const double transferAfter = ProbeTransfer(bench.DevicePath(tavro::sim::Device::kTransmitter), 11);
  const double transfer = (transferBefore + std::max(transferAfter, 0.0)) / (transferAfter < 0 ? 1 : 2);
  const double model = kTimer2Ms + kBeginMs + kChunks * (kAnswerWaitMs + transfer + kAfterChunkMs);
  const double median = Median(runs);

  // (2) The chart.
  tavro::EchoState& state = tavro::echoState();
  const std::vector<int16_t> curve = tavro::sim::SynthesizeEcho({});
  for (auto& samples : state.EchoSamples) std::copy(curve.begin(), curve.end(), samples.begin());
  state.EchoShift = {1200, 1200, 1200};
  state.accumulateCurve0 = false;
  for (int c = 0; c < 3; ++c) {
    tavro::SetFieldText(tavro::StartField(c), QStringLiteral("0"));
    tavro::SetFieldText(tavro::LengthField(c), QStringLiteral("30000"));
  }
  PaintCounter counter;
  QWidget* viewport = form->build()->echo_chart_view->viewport();
  viewport->installEventFilter(&counter);
  std::vector<double> plot, shift, three;
  for (int run = 0; run < 5; ++run) {
    for (QLineSeries* series : tavro::mainWindow().echo_series) series->clear();
    QCoreApplication::processEvents();
    plot.push_back(UntilPainted(counter, [] { tavro::PlotEchoCurve(0, 0, 30000); }));
    state.echoViewMode[0] = tavro::kViewOriginal;
    shift.push_back(UntilPainted(counter, [] { tavro::CycleEchoView(0); }));  // "Shift Peak"
    for (QLineSeries* series : tavro::mainWindow().echo_series) series->clear();
    QCoreApplication::processEvents();
    three.push_back(UntilPainted(counter, [] {
      for (int c = 0; c < 3; ++c) tavro::PlotEchoCurve(c, 0, 30000);
    }));
  }
  form.reset();

  std::printf("Echo curve against the simulated transmitter\n");
  std::printf("  acquisition of %d samples, click to tick end: median %.1f ms (min %.1f, max %.1f)\n", kSamples,
              median, *std::min_element(runs.begin(), runs.end()), *std::max_element(runs.begin(), runs.end()));
  std::printf("  model %.1f ms (%.0f + %.0f + %d x (%.0f + %.2f transfer + %.0f))\n", model, kTimer2Ms, kBeginMs,
              kChunks, kAnswerWaitMs, transfer, kAfterChunkMs);
  bool met = median / model <= kAcquisitionGoal;
  std::printf("  ratio to the model %.4f (goal <= %.2f: %s)\n", median / model, kAcquisitionGoal,
              met ? "met" : "missed");
  auto report = [&met](const char* what, const std::vector<double>& samples, double goal) {
    const double m = Median(samples);
    met = met && m <= goal;
    std::printf("  %-34s median %6.1f ms (max %6.1f), ratio to the %.0f ms goal %.3f: %s\n", what, m,
                *std::max_element(samples.begin(), samples.end()), goal, m / goal, m <= goal ? "met" : "missed");
  };
  report("plot of 30000 points until painted", plot, kPlotGoalMs);
  report("\"Shift Peak\" redraw until painted", shift, kShiftGoalMs);
  report("three curves of 30000 until painted", three, kThreeGoalMs);
  return met ? 0 : 1;
}
