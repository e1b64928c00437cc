// Fast mode against the scripted peer: a read ends at its complete frame,
// wherever the frame's bytes fall; what is not a sound frame ends by the
// line's silence and fails as in the default mode.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

#include "link/fast_mode.h"
#include "link/modbus_master.h"
#include "link/register_map.h"
#include "scripted_peer.h"
#include "tests/support/timing_verdict.h"

namespace tavro {
namespace {

using namespace std::chrono_literals;
using test::Bytes;
using test::MsSince;
using test::WithCrc;

constexpr int kSamples = 5;

class FastModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetFastMode(true);
    ASSERT_TRUE(master.Open(pty.slavePath(), 9600, 8, 0, 0));
  }
  void TearDown() override { SetFastMode(false); }
  void StartPeer(test::Script script) {
    peer.reset();
    peer.emplace(pty, std::move(script));
  }
  // The time of each of kSamples reads of one register, and their results.
  std::vector<double> TimeReads(std::vector<uint16_t>* results = nullptr) {
    std::vector<double> samples;
    for (int i = 0; i < kSamples; ++i) {
      const auto start = test::SteadyClock::now();
      const uint16_t got = master.ReadRegisters(1, reg::kMeasurementFirst, 2);
      samples.push_back(MsSince(start));
      if (results) results->push_back(got);
    }
    return samples;
  }

  test::PtyPair pty;
  ModbusMaster master;
  std::optional<test::ScriptedPeer> peer;
};

const Bytes kReply = WithCrc({0x01, 0x03, 0x04, 0x12, 0x34, 0x56, 0x78});

// The reply comes in two parts 100 ms apart: the read ends with the second,
// not 300 ms of silence later.
TEST_F(FastModeTest, AReplySplitAcrossReadsEndsAtItsLastByte) {
  StartPeer([](test::PeerLine& line, const Bytes&) {
    line.Send(Bytes(kReply.begin(), kReply.begin() + 4));
    line.Sleep(100ms);
    line.Send(Bytes(kReply.begin() + 4, kReply.end()));
  });
  std::vector<uint16_t> results;
  const std::vector<double> samples = TimeReads(&results);
  EXPECT_EQ(results, std::vector<uint16_t>(kSamples, 4));
  EXPECT_TRUE(test::WithinTiming(samples, {100, 160, 1000}));
}

// A byte after a sound frame is not the frame's: the read ends at the frame
// and the next request starts on a clean line.
TEST_F(FastModeTest, AStrayByteAfterAReplyNeitherSpoilsItNorTheNext) {
  Bytes withStray = kReply;
  withStray.push_back(0x5A);
  StartPeer(test::Reply(withStray));
  std::vector<uint16_t> results;
  const std::vector<double> samples = TimeReads(&results);
  EXPECT_EQ(results, std::vector<uint16_t>(kSamples, 4));
  EXPECT_EQ(master.ReplyWord(0), 0x1234);
  EXPECT_TRUE(test::WithinTiming(samples, {0, 60, 1000}));
}

// An exception ends at its five bytes: a failed read, at once.
TEST_F(FastModeTest, AnExceptionEndsAtItsFiveBytesAndFails) {
  StartPeer(test::Reply(WithCrc({0x01, 0x83, 0x02})));
  std::vector<uint16_t> results;
  const std::vector<double> samples = TimeReads(&results);
  EXPECT_EQ(results, std::vector<uint16_t>(kSamples, 0));
  EXPECT_TRUE(test::WithinTiming(samples, {0, 60, 1000}));
}

// A frame whose CRC fails is not complete: the line's silence ends the
// read, which fails, exactly as without fast mode.
TEST_F(FastModeTest, ABadCrcWaitsForTheSilenceAndFailsAsWithout) {
  Bytes bad = kReply;
  bad.back() ^= 0x01;
  StartPeer(test::Reply(bad));
  for (const bool fast : {true, false}) {
    SCOPED_TRACE(fast ? "fast mode" : "the design's timings");
    SetFastMode(fast);
    std::vector<uint16_t> results;
    const std::vector<double> samples = TimeReads(&results);
    EXPECT_EQ(results, std::vector<uint16_t>(kSamples, 0));
    EXPECT_TRUE(test::WithinTiming(samples, {300, 360, 1500}));
  }
}

}  // namespace
}  // namespace tavro
