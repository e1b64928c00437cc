// The live monitor at real speed: each wait lasts its length, no request is
// sent while one runs, and a pass takes four transactions plus 1.6 s.
#include <algorithm>
#include <chrono>
#include <vector>

#include "link/wait.h"
#include "tests/connection/bench_fixture.h"
#include "tests/support/timing_verdict.h"

namespace tavro::test {
namespace {

using SteadyClock = std::chrono::steady_clock;

class ConnectionTimingTest : public ConnectionBenchTest {
 protected:
  ConnectionTimingTest() {
    timeScale = 1.0;
    fastMode = false;  // the design's timings are what it measures
  }
};

TEST_F(ConnectionTimingTest, WaitsPaceTheRequestsOfEveryPass) {
  Build();
  // The first pump of each wait comes right after the read before it was
  // answered: one mark per request heard, taken as the pump starts.
  std::vector<SteadyClock::time_point> marks;
  std::vector<double> firstPumpMs;
  // What the hooks of the waits spend (events processed, the progress bar
  // stepped every 10 ms) lengthens each wait by design. It is taken out of
  // the intervals and judged on its own, so that a loaded machine or a
  // sanitizer build, which make the hooks slower, does not pass for a
  // wrong wait.
  double hookMs = 0;
  std::vector<double> hookMsAtMark;
  double longestPumpMs = 0;
  uint64_t last = 0;
  SetProgressStep([&hookMs] {
    const auto start = SteadyClock::now();
    StepProgressBar();
    hookMs += MsSince(start);
  });
  script.Observe([&] {
    longestPumpMs = std::max(longestPumpMs, script.PumpEventsMs());
    const uint64_t heard = Heard();
    if (heard != last) {
      marks.push_back(script.PumpStarted());
      hookMsAtMark.push_back(hookMs);
      firstPumpMs.push_back(script.PumpEventsMs());
      last = heard;
    }
    hookMs += script.PumpEventsMs();
  });
  constexpr int kPasses = 6;
  const uint64_t kAfterProbe = 1;
  script.When("last pass shown: Stop Sync", Shown(kAfterProbe, kPasses - 1),
              [] { Click(kSyncButton); });
  script.Start(std::chrono::seconds(40));
  Click(kModbusButton);
  ASSERT_FALSE(script.TimedOut());
  // Passes of four requests, each followed by its wait; nothing else.
  ASSERT_EQ(marks.size(), 4u * kPasses);
  ASSERT_EQ(Heard(), kAfterProbe + 4 * kPasses);

  // A read ends 300 ms after the answer; the simulator answers at once.
  std::vector<double> afterMeasurement;
  std::vector<double> afterChunk;
  std::vector<double> passes;
  std::vector<double> hookShare;
  const auto withoutHooks = [&](size_t from, size_t to) {
    const double hooks = hookMsAtMark[to] - hookMsAtMark[from];
    const double interval = MsBetween(marks[from], marks[to]);
    hookShare.push_back(hooks / interval);
    return interval - hooks;
  };
  for (size_t pass = 0; pass < kPasses; ++pass) {
    const size_t m = pass * 4;
    afterMeasurement.push_back(withoutHooks(m, m + 1));
    for (size_t i = 1; i < 3; ++i) afterChunk.push_back(withoutHooks(m + i, m + i + 1));
    if (pass + 1 < kPasses) passes.push_back(withoutHooks(m, m + 4));
  }
  // The pumps' event processing stays small (no paint or display refresh
  // inside a wait), and so does the hooks' share of the waits.
  EXPECT_TRUE(WithinTiming(firstPumpMs, {0, 20, 250})) << "longest pump " << longestPumpMs << " ms";
  EXPECT_LE(MedianMs(hookShare), 0.08);
  EXPECT_TRUE(WithinTiming(afterMeasurement, {1000 + 300, 1000 + 300 + 40, 1000 + 300 + 400}));
  EXPECT_TRUE(WithinTiming(afterChunk, {200 + 300, 200 + 300 + 40, 200 + 300 + 400}));
  EXPECT_TRUE(WithinTiming(passes, {4 * 300 + 1600, 4 * 300 + 1600 + 80, 4 * 300 + 1600 + 600}));
}

}  // namespace
}  // namespace tavro::test
