// One chunk at real speed against the simulated transmitter: the tick takes
// its waits (500 ms after begin, 500 ms for the answer, 50 ms after the
// chunk) and little more.
#include <QCoreApplication>
#include <chrono>

#include "app/dispatch/operations.h"
#include "echo/echo_plot.h"
#include "echo/echo_read.h"
#include "echo/echo_state.h"
#include "echo/gathered_plots.h"
#include "tests/echo/echo_fixture.h"
#include "tests/support/timing_verdict.h"

namespace tavro::test {
namespace {

class EchoTimingTest : public EchoBenchTest {
 protected:
  EchoTimingTest() {
    timeScale = 1.0;
    fastMode = false;  // the design's timings are what it measures
  }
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

// A long monitor session: curve 0 gathers a window of 2000 samples a tick.
// What a tick's plot costs the user-interface thread stays what it was at
// the start, however many ticks came before (the repaint between ticks, which
// draws only the new plot into the gathered picture, is timed by
// bin/echo_chart_bench).
TEST_F(EchoTimingTest, AGatheringPlotCostsTheSameAfterAHundredTicks) {
  constexpr int kTicks = 100;
  constexpr int kSamples = 2000;
  constexpr int kCounted = 10;
  auto& samples = echoState().EchoSamples[0];
  for (int i = 0; i < kEchoCurveLength; ++i) samples[static_cast<size_t>(i)] = static_cast<int16_t>(2048 + i % 1000);
  SetEchoWindow(0, "1000", QString::number(kSamples));
  echoState().accumulateCurve0 = true;
  std::vector<double> ticks;
  for (int tick = 0; tick < kTicks; ++tick) {
    const auto start = std::chrono::steady_clock::now();
    PlotEchoCurve(0, 1000, kSamples);
    ticks.push_back(MsSince(start));
    // One that takes this long already shows the fault; the rest would only
    // take longer.
    if (ticks.back() > 1000) break;
    QCoreApplication::processEvents();  // the axes follow, the chart repaints
  }
  ASSERT_EQ(ticks.size(), static_cast<size_t>(kTicks)) << "tick " << ticks.size() << " took " << ticks.back() << " ms";
  EXPECT_EQ(GatheredPlots().size(), static_cast<size_t>(kTicks));
  const double first = MedianMs({ticks.begin(), ticks.begin() + kCounted});
  EXPECT_TRUE(WithinTiming({ticks.end() - kCounted, ticks.end()}, {0, 2 * first + 5, 1000}))
      << "the first ticks' median " << first << " ms";
}

}  // namespace
}  // namespace tavro::test
