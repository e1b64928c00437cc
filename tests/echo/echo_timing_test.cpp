// One chunk at real speed against the simulated transmitter: the tick takes
// its waits (500 ms after begin, 500 ms for the answer, 50 ms after the
// chunk) and little more.
#include <chrono>

#include "app/dispatch/operations.h"
#include "echo/echo_read.h"
#include "echo/echo_state.h"
#include "tests/echo/echo_fixture.h"
#include "tests/support/timing_verdict.h"

namespace tavro::test {
namespace {

class EchoTimingTest : public EchoBenchTest {
 protected:
  EchoTimingTest() { timeScale = 1.0; }
};

TEST_F(EchoTimingTest, AChunkTakesItsWaitsAtRealSpeed) {
  std::chrono::steady_clock::time_point tickStart{};
  double tickMs = 0;
  operations().timer2_tick = [&](QTimer& timer2) {
    tickStart = std::chrono::steady_clock::now();
    Timer2Timer(timer2);
    tickMs = MsSince(tickStart);
  };
  SetEchoWindow(0, "1000", "400");
  std::vector<double> samples;
  for (int run = 0; run < 5; ++run) {
    GetAdc(*form, 0);
    ASSERT_EQ(SeriesPoints(0).size(), 400);
    samples.push_back(tickMs);
  }
  constexpr double kWaitsMs = 500 + 500 + 50;
  EXPECT_TRUE(WithinTiming(samples, {kWaitsMs, kWaitsMs + 60, kWaitsMs + 600}));
  EXPECT_TRUE(messages->messages.empty());
}

}  // namespace
}  // namespace tavro::test
