// How long the servo drives take to travel, by their speed register.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "raw_line.h"
#include "sim/simulated_bench.h"

namespace tavro::sim {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr test::Framing kDriveFraming{9600, false, true};  // 8-N-2

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Seconds from the start command to the table's arrival, as seen from the
// line: never less than the true travel time.
double TimedMove(SimulatedBench& sim, test::RawLine& line, uint16_t tenths, uint16_t speed) {
  for (const auto& [reg, value] : std::vector<std::pair<uint16_t, uint16_t>>{
           {271, static_cast<uint16_t>(tenths / 1000)}, {272, static_cast<uint16_t>(tenths % 1000)},
           {548, speed}, {1031, 1}}) {
    EXPECT_EQ(line.Exchange(test::WriteOneRequest(1, reg, value), 8).size(), 8u) << "write of " << reg;
  }
  const auto start = Clock::now();
  EXPECT_EQ(line.Exchange(test::WriteOneRequest(1, 1031, 257), 8).size(), 8u);
  EXPECT_TRUE(test::WaitUntil([&] { return !sim.bench().StageMoving(); }, 5000ms));
  return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(SimServoDriveSpeed, TravelTimeFollowsTheSpeedRegister) {
  BenchOptions options = test::Unregistered();
  options.stageKind = StageKind::k4m;
  SimulatedBench sim(options);
  test::RawLine line(sim.DevicePath(Device::kStage), kDriveFraming);

  // 160 mm at speed 100 (400 mm/s) and at speed 50 (200 mm/s), to and fro.
  constexpr double kFast = 160.0 / (100 * ServoDrive::kMmPerSPerSpeedUnit);  // 0.4 s
  constexpr double kSlow = 160.0 / (50 * ServoDrive::kMmPerSPerSpeedUnit);   // 0.8 s
  std::vector<double> fast, slow;
  for (int i = 0; i < 3; ++i) {
    fast.push_back(TimedMove(sim, line, 1600, 100));
    ASSERT_DOUBLE_EQ(sim.bench().StagePositionMm(), 160.0);
    slow.push_back(TimedMove(sim, line, 0, 50));
    ASSERT_DOUBLE_EQ(sim.bench().StagePositionMm(), 0.0);
  }
  for (double t : fast) EXPECT_GE(t, kFast - 1e-6) << "faster than speed 100 allows";
  for (double t : slow) EXPECT_GE(t, kSlow - 1e-6) << "faster than speed 50 allows";
  // A stalled machine only adds time; a median of three is judged.
  EXPECT_LT(Median(fast), kFast + 0.15);
  EXPECT_LT(Median(slow), kSlow + 0.15);
  for (double t : fast) EXPECT_LT(t, kFast + 1.0) << "grossly late";
  for (double t : slow) EXPECT_LT(t, kSlow + 1.0) << "grossly late";
  std::printf("travel time at speed 50 / speed 100: %.3f s / %.3f s = %.2f\n", Median(slow), Median(fast),
              Median(slow) / Median(fast));
}

}  // namespace
}  // namespace tavro::sim
