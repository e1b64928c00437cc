/*
 * Checks WaitWithProgress, which splits a wait into 10 ms ticks and, on each tick, calls the event
 * pump and then the progress step, with a sleep between ticks. The pump, the step and the clock's
 * time scale are process-wide settings that tests install and the fixture clears. Elapsed times
 * are judged over several runs through WithinTiming.
 */
#include "link/wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "link/clock.h"
#include "tests/support/timing_verdict.h"

namespace tavro {
namespace {

using SteadyClock = std::chrono::steady_clock;
using test::MsSince;
using test::WithinTiming;

class Wait : public ::testing::Test {
 protected:
  // Hooks and the time scale outlive a test, so clearing them here keeps one test's lambdas, which
  // capture its locals, from running in the next.
  void TearDown() override {
    SetEventPump(nullptr);
    SetProgressStep(nullptr);
    clock::SetTimeScale(1.0);
  }
};

TEST_F(Wait, PumpsSleepsAndStepsTheProgressOncePerTenMilliseconds) {
  std::vector<double> samples;
  for (int i = 0; i < 3; ++i) {
    int pumps = 0;
    int steps = 0;
    bool inOrder = true;
    SetEventPump([&] {
      // The pump sees equal counts and the step sees one more pump, which proves the pump runs
      // first on every tick.
      inOrder = inOrder && pumps == steps;
      ++pumps;
    });
    SetProgressStep([&] {
      inOrder = inOrder && pumps == steps + 1;
      ++steps;
    });
    const auto start = SteadyClock::now();
    WaitWithProgress(1000);
    samples.push_back(MsSince(start));
    // 1000 ms in 10 ms ticks gives 100 pumps and 100 steps.
    EXPECT_EQ(pumps, 100);
    EXPECT_EQ(steps, 100);
    EXPECT_TRUE(inOrder);
  }
  EXPECT_TRUE(WithinTiming(samples, {1000.0, 1030.0, 1250.0}));
}

TEST_F(Wait, StepsAreWholeTensAndTheWaitSleepsWithoutHooks) {
  int steps = 0;
  SetProgressStep([&] { ++steps; });
  WaitWithProgress(9);
  WaitWithProgress(-50);
  EXPECT_EQ(steps, 0);
  // 205 ms gives 20 whole ticks; the 5 ms left over adds no step, and 9 ms or a negative wait adds
  // none.
  WaitWithProgress(205);
  EXPECT_EQ(steps, 20);

  SetProgressStep(nullptr);
  const auto start = SteadyClock::now();
  WaitWithProgress(200);
  EXPECT_GE(MsSince(start), 200.0);
}

TEST_F(Wait, TimeSpentInTheHooksAddsToTheWait) {
  // Handlers run by the pump lengthen the wait; the sleeps do not shrink
  // to make up for them.
  std::vector<double> besideHooks;
  for (int i = 0; i < 3; ++i) {
    double inHooksMs = 0;
    SetEventPump([&] {
      const auto start = SteadyClock::now();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      inHooksMs += MsSince(start);
    });
    const auto start = SteadyClock::now();
    WaitWithProgress(200);
    const double elapsed = MsSince(start);
    // 20 ticks of a 5 ms pump sum to at least 100 ms.
    EXPECT_GE(inHooksMs, 100.0);
    besideHooks.push_back(elapsed - inHooksMs);
  }
  EXPECT_TRUE(WithinTiming(besideHooks, {200.0, 230.0, 450.0}));
}

TEST_F(Wait, AHookMayReplaceTheHooksWhileItRuns) {
  int pumps = 0;
  SetEventPump([&] {
    ++pumps;
    SetEventPump(nullptr);  // a handler run by the pump may do this
  });
  WaitWithProgress(50);
  // The pump clears itself on its first call, so the later ticks run without it.
  EXPECT_EQ(pumps, 1);
}

TEST_F(Wait, TheTimeScaleShortensTheWaitButNotItsSteps) {
  clock::SetTimeScale(0.1);
  std::vector<double> waits;
  std::vector<double> sleeps;
  for (int i = 0; i < 5; ++i) {
    int steps = 0;
    SetProgressStep([&] { ++steps; });
    auto start = SteadyClock::now();
    WaitWithProgress(1000);
    waits.push_back(MsSince(start));
    // At a scale of 0.1, a 1000 ms wait still takes 100 steps; only its sleeps shrink.
    EXPECT_EQ(steps, 100);

    start = SteadyClock::now();
    clock::Sleep(500);
    sleeps.push_back(MsSince(start));
  }
  EXPECT_TRUE(WithinTiming(waits, {100.0, 130.0, 400.0}));
  EXPECT_TRUE(WithinTiming(sleeps, {50.0, 80.0, 300.0}));
}

}  // namespace
}  // namespace tavro
