// Replies paced at the line's character rate, when asked for.
#include <gtest/gtest.h>

#include "link/register_map.h"
#include "raw_line.h"
#include "sim/simulated_bench.h"
#include "tests/support/timing_verdict.h"

namespace tavro::sim {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(SimPacing, A161ByteReplyTakesItsTransmitTimeAt9600Baud) {
  BenchOptions options = test::Unregistered();
  options.paceReplies = true;
  SimulatedBench sim(options);
  test::RawLine line(sim.DevicePath(Device::kTransmitter));
  // 10 bits per character: 161 characters take 167.7 ms from the request's
  // arrival, so never less from before it goes out.
  constexpr double kTransmitMs = 161 * 10 * 1000.0 / 9600;
  std::vector<double> samples;
  for (int i = 0; i < 5; ++i) {
    const auto start = Clock::now();
    line.Write(test::ReadRequest(1, reg::kMeasurementFirst, 78));
    EXPECT_EQ(line.Read(161, 1000ms).size(), 161u);
    samples.push_back(tavro::test::MsSince(start));
  }
  EXPECT_TRUE(tavro::test::WithinTiming(samples, {kTransmitMs - 0.01, kTransmitMs + 30, 400}));
}

}  // namespace
}  // namespace tavro::sim
