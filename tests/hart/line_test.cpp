// The master and one monitor cycle against the simulated transmitter's HART
// slave (1200 baud 8-O-1 on a pseudo-terminal), without a window: what goes
// over the line, what is printed, and which chunks a cycle keeps.
#include <gtest/gtest.h>

#include <QString>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "connection/control/link_objects.h"
#include "connection/control/link_state.h"
#include "hart/hart_state.h"
#include "hart/monitor_cycle.h"
#include "link/register_map.h"
#include "link/serial_port.h"
#include "sim/simulated_bench.h"
#include "tests/hart/frame_helpers.h"

namespace tavro::test {
namespace {

// Fixture for every test here. SetUp resets the shared HART state before making the bench, then
// opens the modem port on COM1 at 1200 baud and captures what the master prints. TearDown resets
// the state again before dropping the bench.
class HartLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hartState().Reset();
    bench = std::make_unique<sim::SimulatedBench>();
    ASSERT_TRUE(port().OpenHart("COM1", 1200));
    CapturePrints(master(), printed);
  }
  void TearDown() override {
    hartState().Reset();
    bench.reset();
  }

  static HartMaster& master() { return hartState().master; }
  static SerialPort& port() { return hartModemPort(); }
  // Counts the frames the simulated transmitter has received. The tests compare differences in
  // this count, such as the number of chunks one cycle asks for.
  uint64_t Heard() const { return bench->Stats(sim::Device::kTransmitter).frames; }

  std::unique_ptr<sim::SimulatedBench> bench;
  Printed printed;
};

// A stop check that never asks to stop, so cycles and blocks run to their end.
const auto kNeverStop = [] { return false; };

TEST_F(HartLineTest, IdentifiesReadsAndWritesWithTheExchangesDumped) {
  ASSERT_TRUE(master().Identify(port(), 1));
  EXPECT_EQ(master().identity.requestPreambles, 5);
  EXPECT_EQ(master().identity.deviceId, 0x3C5A01u);
  EXPECT_TRUE(printed.log.empty()) << "the connect identifies silently";

  // Reads 25 words from the start of the configuration block. The image starts at register 4096
  // with two bytes per register, so these words sit at byte offset (kConfigFirst - 4096) * 2 and
  // span 50 bytes.
  const uint8_t* words = master().ReadWords(port(), reg::kConfigFirst, 25, false);
  ASSERT_NE(words, nullptr);
  const RegisterImage image = bench->transmitter().Registers();
  EXPECT_EQ(std::memcmp(words, image.Bytes() + (reg::kConfigFirst - 4096) * 2, 50), 0);

  float maxLevel = 1234.5f;
  uint16_t halves[2];
  // Splits the float's four bytes into two 16-bit halves in memory order. WriteWords sends them to
  // 4233 and 4234 in that order.
  std::memcpy(halves, &maxLevel, 4);
  bench->transmitter().ClearWrites();
  ASSERT_EQ(master().WriteWords(port(), 4233, 2, halves, true), 1);
  const auto writes = bench->transmitter().Writes();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].first, 4233);
  EXPECT_EQ(writes[0].words, (std::vector<uint16_t>{halves[0], halves[1]}));

  ASSERT_GE(printed.log.size(), 5u);
  EXPECT_EQ(printed.log[0], "Command --> ");
  std::string request;
  for (int i = 0; i < 5; ++i) request += "0xFF ";
  request += "0x82 0x9A 0x7E 0x3C 0x5A 0x01 0x81 0x08 0x10 0x89 0x00 0x02 ";
  EXPECT_EQ(printed.log[1].substr(0, request.size()), request);
  // 5 preambles plus 8 + 8 + 1 further bytes give 22 bytes. At five characters per "0xNN " entry,
  // that is 110.
  EXPECT_EQ(printed.log[1].size(), (5u + 8 + 8 + 1) * 5) << "every byte and a space after each";
  EXPECT_EQ(printed.log[2], "Reponse 20 bytes --> ");
  // The dump ends with the second register written: 0x108A is 4234, and the value is the float's
  // high half.
  EXPECT_EQ(printed.log.back(), QString::asprintf("Address: 0x108AValue: 0x%04X", halves[1]).toStdString());
}

TEST_F(HartLineTest, ASilentTransmitterPrintsNoReponseAndReadsNothing) {
  ASSERT_TRUE(master().Identify(port(), 1));
  bench->SetFaults(sim::Device::kTransmitter, {.silent = true});
  printed.log.clear();
  // With the transmitter silent, the request prints its two lines and the third line reports no
  // reply.
  EXPECT_EQ(master().ReadWords(port(), 4128, 25, true), nullptr);
  ASSERT_EQ(printed.log.size(), 3u);
  EXPECT_EQ(printed.log[2], "No Reponse!\n");
}

TEST_F(HartLineTest, TheFirstCycleReadsBothBlocksAndLaterOnesTheLiveBlock) {
  ASSERT_TRUE(master().Identify(port(), 1));
  ASSERT_TRUE(hartState().reloadParameters);
  struct Cycle {
    int chunks;
    bool reloadAfter;
  };
  // The first cycle asks for 4 live chunks plus 6 configuration chunks, 10 frames in all, and
  // clears reloadParameters. Each later cycle asks for only the 4 live chunks.
  for (const Cycle& expected : {Cycle{4 + 6, false}, Cycle{4, false}}) {
    const uint64_t before = Heard();
    EXPECT_EQ(HartMonitorCycle(kNeverStop, 0), CycleEnd::kCompleted);
    EXPECT_EQ(Heard() - before, static_cast<uint64_t>(expected.chunks));
    EXPECT_EQ(hartState().reloadParameters, expected.reloadAfter);
  }
  // Once the port is closed, the next cycle ends at once with kPortClosed.
  port().Close();
  EXPECT_EQ(HartMonitorCycle(kNeverStop, 0), CycleEnd::kPortClosed);
}

TEST_F(HartLineTest, ABlockKeepsOnlyTheChunksThatWereAccepted) {
  ASSERT_TRUE(master().Identify(port(), 1));
  // Two chunks answered, then silence: those two come back, the rest is
  // skipped (the readings keep what they had), and the block goes on.
  bench->SetFaults(sim::Device::kTransmitter, {.silentAfter = 2});
  // The callback runs once per chunk tried. All 4 run even though only 2 were answered.
  int steps = 0;
  const auto block = ReadBlockInChunks(master(), port(), reg::kMeasurementFirst,
                                       reg::kMeasurementCount, kNeverStop, [&] { ++steps; });
  ASSERT_TRUE(block.has_value());
  EXPECT_EQ(steps, 4);
  ASSERT_EQ(block->size(), 2u);
  // Kept chunks start 25 registers apart: 4128, then 4153.
  EXPECT_EQ((*block)[0].first, 4128);
  EXPECT_EQ((*block)[1].first, 4153);
  EXPECT_EQ((*block)[1].words.size(), 25u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>((*block)[0].words.data()), 6), "V2.13R");
}

TEST_F(HartLineTest, APortClosedDuringAChunkEndsTheBlockWithNothingKept) {
  ASSERT_TRUE(master().Identify(port(), 1));
  const uint64_t before = Heard();
  // Waits until the first chunk's request reaches the transmitter, then closes the port
  // mid-exchange. The block then returns no value, and no second request is heard.
  std::thread closer([&] {
    while (Heard() == before) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    port().Close();
  });
  const auto block = ReadBlockInChunks(master(), port(), reg::kConfigFirst, reg::kConfigCount,
                                       kNeverStop, nullptr);
  closer.join();
  EXPECT_FALSE(block.has_value());
  EXPECT_EQ(Heard() - before, 1u);
}

}  // namespace
}  // namespace tavro::test
