// The HART write-all ("Sync" from editing), run by the real window
// (offscreen) against the simulated transmitter's HART slave at real speed,
// the replies paced at the line's character rate: ten registers (four
// floats, four words, the two commit flags) per run.
//
// Model of one register: its command 129 request and the reply on the wire
// at 1200 baud (11 bits a character, 8-O-1), then the port's read time-out:
// the read asks for 256 bytes, so it ends 700 ms after the reply's last byte
// or 700 + 256 ms after it began, whichever is first. A pseudo-terminal
// takes a request at once, so the figure is also given against the model
// without the requests' wire time.
//
// Stall: a 1 ms timer on the user-interface thread through the write-all;
// the longest gap between two ticks beyond the timer's own millisecond.
#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "app/main_window/tform1.h"
#include "bench/support/figures.h"
#include "bench/support/offscreen_window.h"
#include "connection/codecs/display_formats.h"
#include "hart/hart_state.h"
#include "link/live_readings.h"
#include "sim/simulated_bench.h"
#include "widgets/main_window_handles.h"
#include "widgets/window_controls.h"

namespace {

using tavro::bench::Median;
using tavro::bench::Ms;

using SteadyClock = std::chrono::steady_clock;

constexpr int kRuns = 3;
constexpr double kCharacterMs = 11.0 * 1000.0 / 1200.0;
constexpr double kSilenceMs = 700.0;
constexpr double kReadTotalMs = 700.0 + 256.0;
constexpr int kPreambles = 5;
// Preambles, delimiter, long address, command, byte count, then address and
// count (4), the words and the checksum.
constexpr int RequestBytes(int words) { return kPreambles + 1 + 5 + 1 + 1 + 4 + 2 * words + 1; }
// Preambles, delimiter, long address, command, byte count, two status
// bytes, the address and count echoes (4), the checksum.
constexpr int kReplyBytes = kPreambles + 1 + 5 + 1 + 1 + 2 + 4 + 1;
// The registers written and their words.
constexpr int kFloatFields[] = {33, 34, 37, 38};
constexpr int kWordFields[] = {36, 39, 41, 42};
constexpr int kRegisterWords[] = {2, 2, 2, 2, 1, 1, 1, 1, 1, 1};
constexpr int kRegisters = 10;
constexpr double kRatioGoal = 1.03;
constexpr double kStallGoalMs = 50.0;

double ReplyAndReadMs() { return std::min(kReplyBytes * kCharacterMs + kSilenceMs, kReadTotalMs); }

bool PumpUntil(const std::function<bool()>& done, int limitMs) {
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(limitMs);
  while (!done()) {
    if (SteadyClock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

void ClickStrip(tavro::StripButton button) { tavro::mainWindow().strip_buttons[button]->click(); }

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
  ClickStrip(tavro::kHartButton);
  // The identify request and the first cycle's ten chunks, the configuration
  // block shown.
  if (!PumpUntil([&] { return heard() > before + 11 && tavro::liveReadings().probeLength != 0; }, 60000)) {
    std::fprintf(stderr, "\"Hart\" did not show a first cycle\n");
    return 1;
  }

  std::vector<double> perRegister;
  double longestStallMs = 0;
  for (int run = 0; run < kRuns; ++run) {
    ClickStrip(tavro::kSyncButton);  // editing: the worker ends
    for (int field : kFloatFields) {
      tavro::SetFieldText(field, tavro::TwoDecimals(tavro::FieldText(field).toFloat() + 1));
    }
    for (int field : kWordFields) {
      tavro::SetFieldText(field, QString::number(tavro::FieldText(field).toInt() + 1));
    }
    bench.transmitter().ClearWrites();
    SteadyClock::time_point lastTick = SteadyClock::now();
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      const auto now = SteadyClock::now();
      longestStallMs = std::max(longestStallMs, Ms(now - lastTick) - 1.0);
      lastTick = now;
    });
    ticker.start(1);
    const auto start = SteadyClock::now();
    ClickStrip(tavro::kSyncButton);  // the write-all, then monitoring again
    const double ms = Ms(SteadyClock::now() - start);
    ticker.stop();
    if (bench.transmitter().Writes().size() != kRegisters) {
      std::fprintf(stderr, "run %d wrote %zu registers, not %d\n", run, bench.transmitter().Writes().size(),
                   kRegisters);
      return 1;
    }
    perRegister.push_back(ms / kRegisters);
  }
  ClickStrip(tavro::kHartButton);  // stop
  form.reset();

  double requests = 0;
  for (int words : kRegisterWords) requests += RequestBytes(words) * kCharacterMs;
  const double model = (requests + kRegisters * ReplyAndReadMs()) / kRegisters;
  const double modelWithoutRequests = ReplyAndReadMs();
  const double median = Median(perRegister);

  std::printf("HART write-all, %d runs of %d registers against the simulated transmitter\n", kRuns, kRegisters);
  std::printf("  median per register %9.2f ms (min %.2f, max %.2f)\n", median,
              *std::min_element(perRegister.begin(), perRegister.end()),
              *std::max_element(perRegister.begin(), perRegister.end()));
  std::printf("  model per register   %9.2f ms (request %.2f + reply %.2f on the wire + %.0f ms silence)\n", model,
              requests / kRegisters, kReplyBytes * kCharacterMs, kSilenceMs);
  std::printf("  ratio to the model %9.4f (goal <= %.2f: %s)\n", median / model, kRatioGoal,
              median / model <= kRatioGoal ? "met" : "missed");
  std::printf("  ratio without the requests' wire time (a pty takes them at once) %.4f\n",
              median / modelWithoutRequests);
  std::printf("  UI thread's longest stall %.2f ms, ratio to the %.0f ms goal %.3f: %s\n", longestStallMs,
              kStallGoalMs, longestStallMs / kStallGoalMs, longestStallMs < kStallGoalMs ? "met" : "missed");
  return median / model <= kRatioGoal && longestStallMs < kStallGoalMs ? 0 : 1;
}
