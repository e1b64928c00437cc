// HART monitor cycles, run by the real window (offscreen) and its worker
// thread against the simulated transmitter's HART slave, at real speed, the
// replies paced at the line's character rate.
//
// Model of a cycle: the 100 ms pause, then for each exchange the request and
// the reply on the wire at 1200 baud (11 bits a character, 8-O-1) and the
// port's read time-out: the read asks for 256 bytes, so it ends 700 ms after
// the reply's last byte or 700 + 256 ms after it began, whichever is first.
// A pseudo-terminal takes a request at once, so the figure is also given
// against the model without the requests' wire time: that is the overhead
// the tool itself adds.
//
// Stall: a 1 ms timer on the user-interface thread while the worker runs;
// the longest gap between two ticks beyond the timer's own millisecond.
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/main_window/tform1.h"
#include "bench/support/figures.h"
#include "bench/support/offscreen_window.h"
#include "hart/hart_state.h"
#include "link/message_box.h"
#include "sim/simulated_bench.h"
#include "widgets/fonts.h"
#include "widgets/main_window_handles.h"
#include "widgets/skin.h"

namespace {

using tavro::bench::Ms;
using tavro::bench::Median;

using SteadyClock = std::chrono::steady_clock;

constexpr int kCycles = 6;
constexpr double kPauseMs = 100.0;
constexpr double kCharacterMs = 11.0 * 1000.0 / 1200.0;
constexpr double kSilenceMs = 700.0;
constexpr double kReadTotalMs = 700.0 + 256.0;
constexpr int kPreambles = 5;
constexpr int kRequestBytes = kPreambles + 1 + 5 + 1 + 1 + 4 + 1;
constexpr int kLiveChunks[] = {25, 25, 25, 3};
constexpr double kRatioGoal = 1.03;
constexpr double kStallGoalMs = 20.0;

// One exchange: the reply's wire time and the read's end.
double ReplyAndReadMs(int words) {
  const double reply = (kPreambles + 13 + 2 * words) * kCharacterMs;
  return std::min(reply + kSilenceMs, kReadTotalMs);
}

}  // namespace

int main(int argc, char** argv) {
  tavro::bench::OffscreenBenchApp app(argc, argv);

  tavro::sim::BenchOptions options;
  options.paceReplies = true;
  tavro::sim::SimulatedBench bench(options);
  const auto heard = [&] { return bench.Stats(tavro::sim::Device::kTransmitter).frames; };

  auto form = std::make_unique<tavro::TForm1>();
  form->FormCreate();
  form->show();
  const uint64_t before = heard();
  tavro::mainWindow().strip_buttons[tavro::kHartButton]->click();  // identifies, starts the worker
  if (heard() != before + 1 || tavro::hartState().hartMonitor == nullptr) {
    std::fprintf(stderr, "\"Hart\" did not connect\n");
    return 1;
  }

  // A cycle starts with its first request: after the identify request, the
  // first cycle's ten, then four per cycle.
  std::vector<SteadyClock::time_point> cycleStarts;
  uint64_t seen = heard();
  SteadyClock::time_point lastTick = SteadyClock::now();
  double longestStallMs = 0;
  std::vector<double> stalls;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const auto now = SteadyClock::now();
    const double gap = Ms(now - lastTick) - 1.0;
    lastTick = now;
    if (cycleStarts.size() >= 1) {
      stalls.push_back(gap);
      longestStallMs = std::max(longestStallMs, gap);
    }
    const uint64_t count = heard();
    if (count == seen) return;
    seen = count;
    const uint64_t requests = count - before - 1;  // without the identify
    if (requests == 11 || (requests > 11 && (requests - 11) % 4 == 0)) {
      cycleStarts.push_back(now);
      if (cycleStarts.size() == kCycles + 1) QCoreApplication::exit(0);
    }
  });
  ticker.start(1);
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(2); });
  guard.start(120000);
  const auto firstCycleFrom = SteadyClock::now();
  const int status = QCoreApplication::exec();
  ticker.stop();
  const double firstCycleMs = cycleStarts.empty() ? 0 : Ms(cycleStarts[0] - firstCycleFrom);
  tavro::mainWindow().strip_buttons[tavro::kHartButton]->click();  // stop
  form.reset();
  if (status != 0) {
    std::fprintf(stderr, "only %zu cycles were seen\n", cycleStarts.size());
    return 1;
  }

  std::vector<double> cycles;
  for (int i = 0; i < kCycles; ++i) cycles.push_back(Ms(cycleStarts[i + 1] - cycleStarts[i]));
  double replies = 0;
  for (int words : kLiveChunks) replies += ReplyAndReadMs(words);
  const double requestsOnWire = 4 * kRequestBytes * kCharacterMs;
  const double model = kPauseMs + requestsOnWire + replies;
  const double modelWithoutRequests = kPauseMs + replies;
  const double median = Median(cycles);
  std::sort(stalls.begin(), stalls.end());
  const double stall999 = stalls.empty() ? 0 : stalls[stalls.size() * 999 / 1000];

  std::printf("HART live monitor, %d live cycles (4 chunks) against the simulated transmitter\n",
              kCycles);
  std::printf("  median cycle       %9.2f ms (min %.2f, max %.2f)\n", median,
              *std::min_element(cycles.begin(), cycles.end()),
              *std::max_element(cycles.begin(), cycles.end()));
  std::printf("  model              %9.2f ms (%.0f ms pause + requests %.2f + replies and reads %.2f)\n",
              model, kPauseMs, requestsOnWire, replies);
  std::printf("  ratio to the model %9.4f (goal <= %.2f: %s)\n", median / model, kRatioGoal,
              median / model <= kRatioGoal ? "met" : "missed");
  std::printf("  ratio without the requests' wire time (a pty takes them at once) %.4f\n",
              median / modelWithoutRequests);
  std::printf("  first cycle (4 + 6 chunks) %.2f ms\n", firstCycleMs);
  std::printf("  UI thread's longest stall %.2f ms, 99.9th percentile %.2f ms (goal < %.0f ms: %s)\n",
              longestStallMs, stall999, kStallGoalMs, longestStallMs < kStallGoalMs ? "met" : "missed");
  return median / model <= kRatioGoal && longestStallMs < kStallGoalMs ? 0 : 1;
}
