// The line time-outs, measured on a pseudo-terminal (which adds no transmit
// time of its own). Each time-out is sampled several times: every sample
// keeps its lower bound, the median is held to 30 ms over it.
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "link/clock.h"
#include "link/serial_port.h"
#include "scripted_peer.h"
#include "tests/support/timing_verdict.h"

namespace tavro {
namespace {

using namespace std::chrono_literals;
using test::Bytes;
using test::MsBetween;
using test::MsSince;
using test::SteadyClock;
using test::TimingBounds;
using test::WithinTiming;

constexpr double kMedianSlackMs = 30;
// Against a wrong constant or a doubled wait only: a stall of the machine
// stays well under it.
constexpr double kGrossSlackMs = 250;

TimingBounds Around(double expectedMs) {
  return {expectedMs, expectedMs + kMedianSlackMs, expectedMs + kGrossSlackMs};
}

// Sends `chunks` from another thread, each after its delay; remembers when the
// last one went out.
class Sender {
 public:
  Sender(test::PtyPair& pty, std::vector<std::pair<std::chrono::milliseconds, Bytes>> chunks)
      : thread_([&pty, chunks = std::move(chunks), this] {
          for (const auto& [delay, bytes] : chunks) {
            std::this_thread::sleep_for(delay);
            pty.Send(bytes);
            lastSent_ = SteadyClock::now();
          }
        }) {}
  ~Sender() { thread_.join(); }
  SteadyClock::time_point lastSent() const { return lastSent_.load(); }

 private:
  std::atomic<SteadyClock::time_point> lastSent_{};
  std::thread thread_;
};

class LineTimeouts : public ::testing::Test {
 protected:
  static constexpr int kSamples = 5;

  test::PtyPair pty;
  SerialPort port;
  uint8_t buffer[256] = {};
  uint32_t count = 0;
};

TEST_F(LineTimeouts, ASilentReadEndsAfterTheTotalTimeWhichNoTimeScaleShortens) {
  clock::SetTimeScale(0.05);  // procedure waits only
  ASSERT_TRUE(port.Open(pty.slavePath(), 9600, 8, 0, 0));
  for (const auto& [n, expectedMs] : {std::pair{256u, 756.0}, std::pair{8u, 508.0}}) {
    std::vector<double> samples;
    for (int i = 0; i < kSamples; ++i) {
      const auto start = SteadyClock::now();
      EXPECT_TRUE(port.Read(buffer, n, &count));
      samples.push_back(MsSince(start));
      EXPECT_EQ(count, 0u);
    }
    EXPECT_TRUE(WithinTiming(samples, Around(expectedMs))) << n << " bytes";
  }
  clock::SetTimeScale(1.0);
}

TEST_F(LineTimeouts, AnAnswerIsReturned300MsAfterItsLastByte) {
  ASSERT_TRUE(port.Open(pty.slavePath(), 9600, 8, 0, 0));
  std::vector<double> samples;
  for (int i = 0; i < kSamples; ++i) {
    // 8 bytes in three pieces: each gap restarts the silence.
    std::optional<Sender> sender;
    sender.emplace(pty, std::vector<std::pair<std::chrono::milliseconds, Bytes>>{
                            {50ms, {1, 2, 3}}, {100ms, {4, 5, 6}}, {100ms, {7, 8}}});
    ASSERT_TRUE(port.Read(buffer, 256, &count));
    const auto returned = SteadyClock::now();
    const auto sent = sender->lastSent();
    sender.reset();
    EXPECT_EQ(count, 8u);
    EXPECT_EQ(buffer[7], 8);
    samples.push_back(MsBetween(sent, returned));
  }
  EXPECT_TRUE(WithinTiming(samples, Around(300.0)));
}

TEST_F(LineTimeouts, AReadReturnsAsSoonAsItsBytesAreThere) {
  ASSERT_TRUE(port.Open(pty.slavePath(), 9600, 8, 0, 0));
  std::vector<double> samples;
  for (int i = 0; i < kSamples; ++i) {
    const auto start = SteadyClock::now();
    {
      Sender sender(pty, {{100ms, {1, 2, 3, 4, 5, 6, 7, 8, 9}}});
      ASSERT_TRUE(port.Read(buffer, 8, &count));
      samples.push_back(MsSince(start));
      EXPECT_EQ(count, 8u);
    }
    // The ninth byte waits for the next read.
    ASSERT_TRUE(port.Read(buffer, 8, &count));
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(buffer[0], 9);
  }
  // Not the 300 ms of silence after them, nor the total time.
  EXPECT_TRUE(WithinTiming(samples, Around(100.0)));
}

TEST_F(LineTimeouts, ATrickleIsCutOffAtTheTotalTime) {
  ASSERT_TRUE(port.Open(pty.slavePath(), 9600, 8, 0, 0));
  std::vector<double> samples;
  for (int i = 0; i < 3; ++i) {
    const auto start = SteadyClock::now();
    {
      // A byte every 200 ms never lets the 300 ms silence run out.
      Sender sender(pty, {{100ms, {1}}, {200ms, {2}}, {200ms, {3}}, {200ms, {4}}, {200ms, {5}}});
      ASSERT_TRUE(port.Read(buffer, 256, &count));
      samples.push_back(MsSince(start));
      EXPECT_EQ(count, 4u);
    }
    // The fifth byte comes after the cut: the next read takes it.
    ASSERT_TRUE(port.Read(buffer, 256, &count));
    EXPECT_EQ(count, 1u);
  }
  EXPECT_TRUE(WithinTiming(samples, Around(756.0)));
}

TEST_F(LineTimeouts, HartWaitsForSevenHundredMillisecondsOfSilence) {
  ASSERT_TRUE(port.OpenHart(pty.slavePath(), 1200));
  std::vector<double> silent;
  std::vector<double> afterAnswer;
  for (int i = 0; i < 3; ++i) {
    const auto start = SteadyClock::now();
    ASSERT_TRUE(port.Read(buffer, 10, &count));
    silent.push_back(MsSince(start));
    EXPECT_EQ(count, 0u);

    std::optional<Sender> sender;
    sender.emplace(pty, std::vector<std::pair<std::chrono::milliseconds, Bytes>>{{50ms, {1, 2, 3, 4}}});
    ASSERT_TRUE(port.Read(buffer, 256, &count));
    const auto returned = SteadyClock::now();
    const auto sent = sender->lastSent();
    sender.reset();
    EXPECT_EQ(count, 4u);
    afterAnswer.push_back(MsBetween(sent, returned));
  }
  EXPECT_TRUE(WithinTiming(silent, Around(710.0)));
  EXPECT_TRUE(WithinTiming(afterAnswer, Around(700.0)));
}

TEST_F(LineTimeouts, AWriteThatFindsNoRoomGivesUpAfterItsTotalTime) {
  const struct {
    bool hart;
    uint32_t n;
    double limitMs;
  } cases[] = {{false, 1, 200.0}, {false, 2, 300.0}, {true, 1, 800.0}};
  for (const auto& c : cases) {
    std::vector<double> withRoom;
    std::vector<double> withoutRoom;
    for (int i = 0; i < 3; ++i) {
      test::PtyPair line;
      SerialPort writer;
      ASSERT_TRUE(c.hart ? writer.OpenHart(line.slavePath(), 1200)
                         : writer.Open(line.slavePath(), 9600, 8, 0, 0));
      // With room, the bytes are handed over at once (nothing waits for them
      // to leave the line).
      auto start = SteadyClock::now();
      ASSERT_TRUE(writer.Write(buffer, 8, &count));
      withRoom.push_back(MsSince(start));
      EXPECT_EQ(count, 8u);

      line.FillTowardsMaster();
      start = SteadyClock::now();
      EXPECT_TRUE(writer.Write(buffer, c.n, &count));
      withoutRoom.push_back(MsSince(start));
      EXPECT_EQ(count, 0u);
    }
    EXPECT_TRUE(WithinTiming(withRoom, {0.0, 20.0, 200.0})) << c.n;
    EXPECT_TRUE(WithinTiming(withoutRoom, Around(c.limitMs))) << c.n;
  }
}

}  // namespace
}  // namespace tavro
