// The motion stages: the servo drives' registers and write sequences, the
// ASCII controller's commands, and motion that takes time.
#include <gtest/gtest.h>

#include <thread>

#include "raw_line.h"
#include "sim/simulated_bench.h"

namespace tavro::sim {
namespace {

using namespace std::chrono_literals;
using test::RawLine;

// Baud, then odd parity, then two stop bits, as the cases in HearsOnly8N2 show.
constexpr test::Framing kDriveFraming{9600, false, true};  // 8-N-2

// The huge default speed lets a move finish within milliseconds, so most tests can check positions
// right after a short sleep or wait.
BenchOptions Stage(StageKind kind, bool setUp = true, double speed = 1e6) {
  BenchOptions options;
  options.registerPortNames = false;
  options.stageKind = kind;
  options.stageSetUp = setUp;
  options.bench.stageSpeedOverrideMmPerS = speed;
  return options;
}

// The Move sequence as the tool writes it; every write must come back as
// its own echo.
void Move(RawLine& line, uint16_t high, uint16_t low, uint16_t speed) {
  // 271 and 272 hold the target, 548 the speed, and 1031 written 1 then 257 starts the move; the
  // drive acts only on this order.
  for (const auto& [reg, value] : std::vector<std::pair<uint16_t, uint16_t>>{
           {271, high}, {272, low}, {548, speed}, {1031, 1}, {1031, 257}}) {
    const auto request = test::WriteOneRequest(1, reg, value);
    // A single-register write's reply is the 8-byte request itself.
    ASSERT_EQ(line.Exchange(request, 8), request) << "write of " << reg;
  }
}

TEST(SimSixMetreDrive, Moves52AndMinus225Millimetres) {
  SimulatedBench sim(Stage(StageKind::k6m));
  RawLine line(sim.DevicePath(Device::kStage), kDriveFraming);
  // On the 6 m drive the target is high x 10000 + low pulses; 10000 pulses are 52 mm.
  Move(line, 1, 0, 150);  // 52 mm: 10000 pulses
  EXPECT_DOUBLE_EQ(sim.bench().StageDestinationMm(), 52.0);
  std::this_thread::sleep_for(5ms);
  // The target sits 225 mm beyond the stage position.
  EXPECT_DOUBLE_EQ(sim.bench().TargetDistanceMm(), 52.0 + 225.0);

  // As signed words, 0xFFFC is -4 and 0xF33B is -3269: -4 x 10000 - 3269 = -43269 pulses, about
  // -225 mm.
  Move(line, 0xFFFC, 0xF33B, 150);  // -225 mm: -43269 pulses = (-4, -3269)
  EXPECT_NEAR(sim.bench().StageDestinationMm(), -225.0, 0.01);

  // Home goes back to the stage's zero; 1031 := 0 stops.
  for (const auto& [reg, value] : std::vector<std::pair<uint16_t, uint16_t>>{
           {306, 0}, {307, 0}, {304, 100}, {305, 30}, {1031, 1}, {1031, 8193}}) {
    ASSERT_EQ(line.Exchange(test::WriteOneRequest(1, reg, value), 8).size(), 8u);
  }
  EXPECT_DOUBLE_EQ(sim.bench().StageDestinationMm(), 0.0);
  // Writing 0 to 1031 turns the servo off, and the write is still logged.
  ASSERT_EQ(line.Exchange(test::WriteOneRequest(1, 1031, 0), 8).size(), 8u);
  EXPECT_FALSE(sim.servoDrive()->ServoOn());
  EXPECT_EQ(sim.servoDrive()->Writes().back().reg, 1031);
}

TEST(SimFourMetreDrive, ReadsItsTargetAsUnsignedTenthsOfAMillimetre) {
  SimulatedBench sim(Stage(StageKind::k4m));
  RawLine line(sim.DevicePath(Device::kStage), kDriveFraming);
  struct Case {
    int distance;        // along the probe, as the tool is asked for it
    double stageMm;      // where the table goes
  };
  // P = (distance - 225) x 10 as an unsigned 16-bit word. From 3502 mm on P
  // passes 32767; a negative P wraps to a far target and the table runs to
  // its end.
  const Case cases[] = {{1225, 1000.0}, {3510, 3285.0}, {3800, 3575.0}, {3999, 3774.0}, {100, 4000.0}};
  for (const Case& c : cases) {
    // Negative results wrap: 100 mm gives -1250, read as 64286, beyond the 4 m table's end.
    const auto p = static_cast<uint16_t>((c.distance - 225) * 10);
    Move(line, static_cast<uint16_t>(p / 1000), static_cast<uint16_t>(p % 1000), 100);
    EXPECT_DOUBLE_EQ(sim.bench().StageDestinationMm(), c.stageMm) << c.distance << " mm";
    ASSERT_TRUE(test::WaitUntil([&] { return !sim.bench().StageMoving(); }));
    // The run-to-end case stops at 4000 mm, short of the asked-for distance, so its target is not
    // checked.
    if (c.stageMm < 4000.0) {
      EXPECT_DOUBLE_EQ(sim.bench().TargetDistanceMm(), c.distance) << "the target reaches " << c.distance;
    }
  }
}

TEST(SimServoDriveSpeed, SpeedZeroHoldsTheTableAndHomingNeedsNoSpeed) {
  for (StageKind kind : {StageKind::k6m, StageKind::k4m}) {
    SimulatedBench sim(Stage(kind));
    RawLine line(sim.DevicePath(Device::kStage), kDriveFraming);
    sim.bench().PlaceStageAt(500.0);
    // Target 1 x 1000 + 0 at speed 0 must leave the table at 500 mm.
    Move(line, 1, 0, 0);
    EXPECT_DOUBLE_EQ(sim.bench().StageDestinationMm(), 500.0) << "a move at speed 0 goes nowhere";
    for (const auto& [reg, value] : std::vector<std::pair<uint16_t, uint16_t>>{{1031, 1}, {1031, 8193}}) {
      ASSERT_EQ(line.Exchange(test::WriteOneRequest(1, reg, value), 8).size(), 8u);
    }
    EXPECT_DOUBLE_EQ(sim.bench().StageDestinationMm(), 0.0) << "homing runs at the drive's own speed";
  }
}

TEST(SimServoDriveSetUp, TakesEffectOnlyAfterAPowerCycle) {
  SimulatedBench sim(Stage(StageKind::k6m, /*setUp=*/false));
  RawLine line(sim.DevicePath(Device::kStage), kDriveFraming);
  const auto read257 = test::ReadRequest(1, 257, 1);
  // A drive not set up reads 0 in register 257.
  EXPECT_EQ(line.Exchange(read257, 7), test::WithCrc({1, 3, 2, 0, 0}));
  Move(line, 1, 0, 150);
  EXPECT_DOUBLE_EQ(sim.bench().StageDestinationMm(), 0.0) << "a drive not set up does not move";

  // The write is acknowledged but held until the power cycle.
  ASSERT_EQ(line.Exchange(test::WriteOneRequest(1, 257, 101), 8).size(), 8u);
  EXPECT_EQ(line.Exchange(read257, 7), test::WithCrc({1, 3, 2, 0, 0})) << "still the old state";
  sim.PowerCycleStage();
  EXPECT_EQ(line.Exchange(read257, 7), test::WithCrc({1, 3, 2, 0, 101}));
  EXPECT_TRUE(sim.servoDrive()->SetUp()) << "101 mod 100 is 1";
  Move(line, 1, 0, 150);
  EXPECT_DOUBLE_EQ(sim.bench().StageDestinationMm(), 52.0);
}

TEST(SimServoDriveLine, AnswersOnlySlaveOneAtNineHundredAndSixtyBaud) {
  SimulatedBench sim(Stage(StageKind::k6m));
  RawLine line(sim.DevicePath(Device::kStage), kDriveFraming);
  // A request for slave 2 gets no reply at all within 100 ms.
  EXPECT_TRUE(line.Exchange(test::WriteOneRequest(2, 271, 1), 8, 100ms).empty());
  // Register 2048 gets a Modbus exception: function 3 with its high bit set and code 2.
  EXPECT_EQ(line.Exchange(test::ReadRequest(1, 2048, 1), 5), test::WithCrc({1, 0x83, 2}));
}

TEST(SimServoDriveLine, HearsOnly8N2) {
  for (StageKind kind : {StageKind::k6m, StageKind::k4m}) {
    SimulatedBench sim(Stage(kind));
    const auto request = test::WriteOneRequest(1, 271, 1);
    struct Case {
      const char* what;
      test::Framing framing;
    };
    const Case wrong[] = {{"8-N-1", {9600, false, false}},
                          {"8-O-2", {9600, true, true}},
                          {"19200 8-N-2", {19200, false, true}}};
    for (const Case& c : wrong) {
      // Snapshot before opening each wrong line, so only this framing's bytes count toward the 8.
      const uint64_t discarded = sim.Stats(Device::kStage).discardedBytes;
      RawLine line(sim.DevicePath(Device::kStage), c.framing);
      EXPECT_TRUE(line.Exchange(request, 8, 100ms).empty()) << c.what;
      // Dropped under this framing, not left for the next one.
      EXPECT_TRUE(test::WaitUntil([&] { return sim.Stats(Device::kStage).discardedBytes >= discarded + 8; }));
    }
    EXPECT_EQ(sim.servoDrive()->Register(271), 0) << "nothing of it was taken";
    RawLine right(sim.DevicePath(Device::kStage), kDriveFraming);
    EXPECT_EQ(right.Exchange(request, 8), request) << "8-N-2, after the wrong ones";
  }
}

TEST(SimAsciiController, MovesTo714StepsWithoutReplying) {
  SimulatedBench sim(Stage(StageKind::k2m));
  RawLine line(sim.DevicePath(Device::kStage));
  // Speed, preset and absolute-mode set-up; none of these moves the table.
  for (const char* command : {"@01HSPD=7000\r", "@01LSPD=1400\r", "@01PX=0\r", "@01EX=0\r", "@01abs\r"}) {
    line.Write(std::string(command));
  }
  line.Write(std::string("@01X714\r"));
  AsciiStage& stage = *sim.asciiStage();
  // Waits until the controller has logged at least n command lines.
  auto heard = [&](size_t n) { return test::WaitUntil([&] { return stage.Commands().size() >= n; }); };
  ASSERT_TRUE(heard(6));
  EXPECT_TRUE(line.ReadUntilQuiet(60ms).empty()) << "the controller never answers";
  // 714 x 0.14 = 99.96 mm.
  EXPECT_NEAR(sim.bench().StageDestinationMm(), 99.96, 1e-9);  // 714 steps of 0.14 mm
  EXPECT_EQ(stage.Commands().back(), "@01X714");

  line.Write(std::string("@01X-1607\r"));
  ASSERT_TRUE(heard(7));
  // -1607 x 0.14 = -224.98 mm.
  EXPECT_NEAR(sim.bench().StageDestinationMm(), -224.98, 1e-9);
  line.Write(std::string("@01X10000\r@02X0\r"));  // the second is for another controller
  // Both lines are logged, but only @01 moves: 10000 x 0.14 = 1400 mm.
  ASSERT_TRUE(heard(9));
  EXPECT_NEAR(sim.bench().StageDestinationMm(), 1400.0, 1e-9);
  line.Write(std::string("@01H-\r"));
  ASSERT_TRUE(heard(10));
  EXPECT_DOUBLE_EQ(sim.bench().StageDestinationMm(), 0.0);
}

TEST(SimAsciiController, CounterFollowsPresetsAndIncrementalMode) {
  SimulatedBench sim(Stage(StageKind::k2m));
  AsciiStage& stage = *sim.asciiStage();
  sim.bench().PlaceStageAt(140.0);
  // The counter is preset here, so later absolute steps count from 140 mm.
  stage.Command("@01PX=0");  // call this position 0
  stage.Command("@01X1000");
  // 140 + 1000 x 0.14 = 280 mm.
  EXPECT_NEAR(sim.bench().StageDestinationMm(), 280.0, 1e-9);
  // Gives the fast move time to finish before the relative move starts from 280.
  std::this_thread::sleep_for(2ms);
  stage.Command("@01inc");
  stage.Command("@01X-500");
  // In incremental mode the steps count from 280: 280 - 500 x 0.14 = 210 mm.
  EXPECT_NEAR(sim.bench().StageDestinationMm(), 210.0, 1e-9);
}

TEST(SimStageMotion, TakesTimeAndTheTransmitterSeesTheTargetWhereItIs) {
  SimulatedBench sim(Stage(StageKind::k6m, true, /*speed=*/1000.0));
  RawLine line(sim.DevicePath(Device::kStage), kDriveFraming);
  // 19 x 10000 + 2307 = 192307 pulses is 1000 mm; at 1000 mm/s the move takes about a second.
  Move(line, 19, 2307, 150);  // 1000 mm: 192307 pulses
  const double destination = sim.bench().StageDestinationMm();
  EXPECT_NEAR(destination, 1000.0, 0.01);
  EXPECT_TRUE(sim.bench().StageMoving());
  const double midway = sim.bench().TargetDistanceMm();
  EXPECT_LT(midway, 1000.0 + 225.0 - 100.0) << "a second's move is not over";
  const float peak = sim.transmitter().Registers().peak1Count[0];
  // The raw reading follows where the target is now, not its destination.
  EXPECT_LT(peak, 14.2 + 1.1037 * 1225.0 - 100.0) << "so the raw reading is wrong";
  // Longer than the one-second move.
  std::this_thread::sleep_for(1100ms);
  EXPECT_FALSE(sim.bench().StageMoving());
  EXPECT_NEAR(sim.bench().TargetDistanceMm(), 1225.0, 0.01);
}

}  // namespace
}  // namespace tavro::sim
