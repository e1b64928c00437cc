// The pure rules of the procedures: position scaling, the meter's reply,
// the DAC correction, the median, the table rule, the two-point arithmetic.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "procedures/current_cal_states.h"
#include "procedures/dac_step.h"
#include "procedures/median.h"
#include "procedures/meter_reading.h"
#include "procedures/stage_kind.h"
#include "procedures/stage_reach.h"
#include "procedures/stage_scaling.h"
#include "procedures/table_fault.h"
#include "procedures/two_point_result.h"
#include "widgets/conversion.h"

namespace tavro {
namespace {

// Pulses are relative mm times 10000 / 52, truncated toward zero: 100 gives 19230.77 and so 19230,
// and -225 gives -43269.23 and so -43269. The words split the pulses into pulses / 10000 and
// pulses % 10000, so 1110576 becomes {111, 576}.
TEST(StageScaling, SixMetreTableInPulsesOf52PerTenThousand) {
  struct Case {
    int32_t relative;
    int32_t pulses;
    TargetWords words;
  };
  // For a negative position both words are negative, and each is stored as its 16-bit two's
  // complement value: -4 and -3269 cast to uint16_t.
  for (const Case& c : {Case{52, 10000, {1, 0}}, Case{100, 19230, {1, 9230}},
                        Case{-225, -43269, {static_cast<uint16_t>(-4), static_cast<uint16_t>(-3269)}},
                        Case{0, 0, {0, 0}}, Case{5775, 1110576, {111, 576}}}) {
    EXPECT_EQ(PulsesFor6m(c.relative), c.pulses) << c.relative;
    EXPECT_EQ(TargetWords6m(c.relative), c.words) << c.relative;
  }
}

// Positions relative to the motor offset, on each table's travel.
TEST(StageReach, BelowTheOffsetOrBeyondTheTravelIsOutOfReach) {
  const struct {
    int32_t relative;
    float travel;
    bool reachable;
  } cases[] = {{0, 4000, true},     {-1, 4000, false}, {-225, 6000, false}, {4000, 4000, true},
               {4001, 4000, false}, {1999, 2000, true}, {2001, 2000, false}, {5775, 6000, true}};
  // A position is reachable when 0 <= relative <= travel: -1 and 4001 on a 4000 mm table both
  // fail, and exactly 4000 passes.
  for (const auto& c : cases) EXPECT_EQ(WithinTravel(c.relative, c.travel), c.reachable) << c.relative;
}

TEST(StageScaling, FourMetreTableInUnsignedTenths) {
  struct Case {
    int32_t relative;
    TargetWords words;
  };
  // Tenths as an unsigned 16-bit value: -225 mm is 65536 - 2250 = 63286.
  for (const Case& c : {Case{100, {1, 0}}, Case{775, {7, 750}}, Case{3775, {37, 750}},
                        Case{-225, {63, 286}}, Case{0, {0, 0}}}) {
    // The value is relative mm times 10, split into tenths / 1000 and tenths % 1000: 775 mm is
    // 7750 tenths, so {7, 750}.
    EXPECT_EQ(TargetWords4m(c.relative), c.words) << c.relative;
  }
}

// Steps are relative mm times 10000 / 1400, truncated toward zero: 100 gives 714.28 and so 714,
// and -225 gives -1607.14 and so -1607. The command is "@01X" followed by the signed decimal step
// count.
TEST(StageScaling, TwoMetreTableInStepsOf1400PerTenThousand) {
  struct Case {
    int32_t relative;
    int32_t steps;
    const char* command;
  };
  for (const Case& c : {Case{100, 714, "@01X714"}, Case{1400, 10000, "@01X10000"},
                        Case{-225, -1607, "@01X-1607"}, Case{0, 0, "@01X0"}}) {
    EXPECT_EQ(StepsFor2m(c.relative), c.steps) << c.relative;
    EXPECT_EQ(AsciiMoveCommand(StepsFor2m(c.relative)), c.command) << c.relative;
  }
}

// Only the selections 0, 1 and 2 pick a table of their own; the tested values outside that range,
// -1 and 7, both give the 6 m table.
TEST(StageScaling, TableTypeSelectionFallsBackToSixMetres) {
  EXPECT_EQ(StageKindFromSelection(0), StageKind::k6m);
  EXPECT_EQ(StageKindFromSelection(1), StageKind::k4m);
  EXPECT_EQ(StageKindFromSelection(2), StageKind::k2m);
  EXPECT_EQ(StageKindFromSelection(-1), StageKind::k6m);
  EXPECT_EQ(StageKindFromSelection(7), StageKind::k6m);
}

TEST(MeterReading, RepliesInTheStandardFormat) {
  struct Case {
    std::string reply;
    double milliamperes;
  };
  for (const Case& c : {Case{"+4.00012345E-03", 4.00012345}, Case{"+2.00000000E-02", 20.0},
                        Case{"+5.00000000E-04", 0.5}, Case{"-4.00012345E-03", -4.00012345},
                        Case{"+1.00000000E-01", 100.0}, Case{"+0.00000000E+00", 0.0},
                        // Cut after 15 characters: what follows plays no part.
                        Case{"+4.00012345E-0399", 4.00012345}, Case{"+4.00012345E-03\r\n", 4.00012345}}) {
    // The reply is in amperes and the expected value in milliamperes, so 4.00012345E-03 A reads as
    // 4.00012345 mA. Only the first 15 characters are passed in, so trailing digits or a CR LF
    // never reach the parser.
    EXPECT_NEAR(ParseMeterReading(c.reply.substr(0, 15)), c.milliamperes, 1e-9) << c.reply;
  }
}

TEST(MeterReading, NoUsableReadingIsZero) {
  for (const char* reply : {"", "ABCDEFGHIJKLMNO", "+4.0001x345E-03", "+4.0", "+4.00012345"}) {
    // An empty reply, letters, a bad digit, a short mantissa and a missing exponent all give 0.0
    // instead of an exception.
    EXPECT_EQ(ParseMeterReading(reply), 0.0) << reply;
  }
}

TEST(MeterReading, ExponentsOutsideTheConversionAreFailedReadings) {
  // 1 A and more, or below 0.01 mA, would come out off by powers of ten.
  for (const char* reply : {"+4.00012345E+00", "+4.00012345E-05", "+4.00012345E-00", "+4.00012345E+03",
                            "+4.00012345E-13", "+4.00012345X-03"}) {
    EXPECT_EQ(ParseMeterReading(reply), 0.0) << reply;
  }
}

// A second decimal point is the one malformed reply here that throws; the cases that return 0.0 do
// not.
TEST(MeterReading, TwoPointsInTheMantissaRaiseTheConversionError) {
  EXPECT_THROW(ParseMeterReading("+4.0001.345E-03"), EConvertError);
}

TEST(DacStep, BandsAtFourMilliamperes) {
  struct Case {
    float measured;
    int band;
    int change;
  };
  // Error is measured minus target, and the DAC moves against it. 4.003 mA is +0.003, band 1, -3;
  // 3.2 mA is -0.8, band 5, +250; 2.0 mA is -2.0, band 8, +800. A reading of -4 mA returns band 0
  // like a calibrated one.
  for (const Case& c : {Case{4.0015f, 0, 0}, Case{4.0030f, 1, -3}, Case{3.2f, 5, +250},
                        Case{2.0f, 8, +800}, Case{-4.0f, 0, 0}, Case{4.05f, 3, -50},
                        Case{3.996f, 1, +3}, Case{4.3f, 4, -220}, Case{5.2f, 7, -500}}) {
    uint16_t dac = 10000;
    EXPECT_EQ(DacStep(0.002f, 4.0f, c.measured, dac), c.band) << c.measured;
    // Band 0 leaves no step to check, so dac is compared only when a band was returned.
    if (c.band != 0) {
      EXPECT_EQ(dac, 10000 + c.change) << c.measured;
    }
  }
}

TEST(DacStep, ErrorEqualToAccuracyCountsAsCalibrated) {
  uint16_t dac = 10000;
  // The error here is exactly 0.5, equal to the accuracy, and it gives band 0: only an error above
  // the accuracy is corrected.
  EXPECT_EQ(DacStep(0.5f, 4.0f, 4.5f, dac), 0);
}

// A step across either end of the DAC's range would wrap to the other end
// and drive the output to its opposite extreme; it stops at the end.
TEST(DacStep, HeldWithinTheDacRange) {
  const struct {
    uint16_t dac;
    float measured;  // at target 20 mA: band 8, a step of 800
    uint16_t moved;
  } cases[] = {{100, 25.0f, 0}, {800, 25.0f, 0}, {801, 25.0f, 1},
               {65000, 15.0f, 65535}, {64735, 15.0f, 65535}, {64734, 15.0f, 65534}};
  // At 25 mA the step is -800, so 100 and 800 stop at 0 and 801 ends at 1. At 15 mA it is +800, so
  // 64735 lands exactly on 65535, 64734 on 65534, and 65000 stops at 65535.
  for (const auto& c : cases) {
    uint16_t dac = c.dac;
    EXPECT_EQ(DacStep(0.002f, 20.0f, c.measured, dac), 8);
    EXPECT_EQ(dac, c.moved) << c.dac << " at " << c.measured << " mA";
  }
}

TEST(MedianOf, UpperMiddleOfTenSortedInPlace) {
  std::array<float, 10> readings{1010, 1001, 1009, 1002, 1008, 1003, 1007, 1004, 1006, 1005};
  // MedianOf sorts the array and returns element n / 2: index 5 of the sorted 1001..1010 is 1006,
  // and for three values index 1 is 2.
  EXPECT_EQ(MedianOf(readings.data(), 10), 1006.0f);
  EXPECT_TRUE(std::is_sorted(readings.begin(), readings.end()));
  std::array<float, 3> three{3, 1, 2};
  EXPECT_EQ(MedianOf(three.data(), 3), 2.0f);
}

// A table written at 300, 550, 800 ... mm whose count steps are given.
struct Table {
  // Value-initialised, so every entry past those TableWithSteps writes reads as 0 in both columns.
  TableColumn counts{};
  TableColumn distances{};
};
// Counts start at 345 and add each step in turn, and distances rise by 250 mm per entry: {276,
// 276} from 300 gives counts 345, 621, 897 at 300, 550, 800 mm.
Table TableWithSteps(std::initializer_list<int> steps, int firstDistance = 300) {
  Table table;
  table.counts[0] = 345;
  table.distances[0] = static_cast<uint16_t>(firstDistance);
  size_t i = 1;
  for (int step : steps) {
    table.counts[i] = static_cast<uint16_t>(table.counts[i - 1] + step);
    table.distances[i] = static_cast<uint16_t>(firstDistance + 250 * static_cast<int>(i));
    ++i;
  }
  return table;
}

TEST(CalibrationTableRule, CountStepsWithinHalfAndOneAndAHalfIntervals) {
  struct Case {
    int step;
    bool fault;
  };
  // With a 250 mm interval a count step passes from 125 to 375 inclusive. A fault returns the
  // index of the entry the bad step ends at (2), and a sound table returns n (4).
  for (const Case& c : {Case{124, true}, Case{125, false}, Case{375, false}, Case{376, true}}) {
    const Table table = TableWithSteps({276, c.step, 276});
    EXPECT_EQ(FirstTableFault(table.counts, table.distances, 4, 250), c.fault ? 2 : 4) << c.step;
  }
}

TEST(CalibrationTableRule, StepsEndingUpTo300mmAreExempt) {
  // Entries at 50, 300: the step to 300 mm is far out of range but exempt;
  // the next one, ending at 550 mm, is judged.
  Table table = TableWithSteps({10, 276}, 50);
  // Distances 50, 300, 550 with counts 345, 355, 631: the step of 10 to 300 mm is exempt and the
  // step of 276 to 550 mm passes, so the result is n.
  EXPECT_EQ(FirstTableFault(table.counts, table.distances, 3, 250), 3);
  table = TableWithSteps({10, 10}, 50);
  EXPECT_EQ(FirstTableFault(table.counts, table.distances, 3, 250), 2);
}

TEST(CalibrationTableRule, FallingCountsAndMissingDistances) {
  Table table = TableWithSteps({276, 276, 276});
  table.counts[2] = 100;
  // Entry 2 falls from 621 to 100, and this is reported at 2 even though the step is out of range
  // anyway.
  EXPECT_EQ(FirstTableFault(table.counts, table.distances, 4, 250), 2);
  table = TableWithSteps({276, 276, 276});
  table.distances[3] = 0;
  // A zero distance at index 3 is reported as a fault at that index.
  EXPECT_EQ(FirstTableFault(table.counts, table.distances, 4, 250), 3);
  // Entries past n are not judged.
  EXPECT_EQ(FirstTableFault(table.counts, table.distances, 3, 250), 3);
}

TEST(CalibrationTableRule, EmptyRunReportsIndexOneAndOneEntryPasses) {
  const Table table = TableWithSteps({});
  // With no entries the result is still 1, the same as the single entry that passes; the result
  // never drops below 1 in these cases.
  EXPECT_EQ(FirstTableFault(table.counts, table.distances, 0, 250), 1);
  EXPECT_EQ(FirstTableFault(table.counts, table.distances, 1, 250), 1);
}

TEST(TwoPointResult, SpanAndProbeEndCount) {
  // 1000 and 5000 mm read 1118 and 5533: 4000 / 4415 mm per count.
  const TwoPointResult at800 = ComputeTwoPointResult(5000, 1000, 5533, 1118, 800);
  EXPECT_FLOAT_EQ(at800.span, 4000.0f / 4415.0f);
  // Span is 4000 mm over 4415 counts. At 800 mm: (800 - 1000) / 0.906 = -220.75, plus 1118 plus 50
  // gives 947.25.
  EXPECT_FLOAT_EQ(at800.probeEnd, (800.0f - 1000.0f) / at800.span + 1118.0f + 50.0f);
  const TwoPointResult at700 = ComputeTwoPointResult(5000, 1000, 5533, 1118, 700);
  // At 700 mm the 50-count addition is absent: -331.125 + 1118 = 786.875.
  EXPECT_FLOAT_EQ(at700.probeEnd, (700.0f - 1000.0f) / at700.span + 1118.0f);
}

TEST(TwoPointResult, SlopeLimitsAndDefaultProbeEnd) {
  // Only slopes strictly between 0.5 and 1.5 are accepted; both limits and negative slopes are
  // refused.
  EXPECT_FALSE(SlopeAcceptable(0.5f));
  EXPECT_TRUE(SlopeAcceptable(0.51f));
  EXPECT_TRUE(SlopeAcceptable(1.49f));
  EXPECT_FALSE(SlopeAcceptable(1.5f));
  EXPECT_FALSE(SlopeAcceptable(-1.0f));
  // 6000 / 0.90908998... = 6600.07; 1000 / 0.90909 = 1100.001.
  EXPECT_EQ(DefaultProbeEndCount(6000), 6600);
  EXPECT_EQ(DefaultProbeEndCount(1000), 1100);
}

TEST(CurrentCalStates, TrimStatesHoldUntilWithinAccuracy) {
  using S = CurrentCalState;
  // The two force states and entering calibration mode advance whatever the second argument is; a
  // trim state repeats until it gets 0.
  EXPECT_EQ(NextCurrentCalState(S::kEnterCalMode, 5), S::kForce4mA);
  EXPECT_EQ(NextCurrentCalState(S::kForce4mA, 5), S::kTrim4mA);
  EXPECT_EQ(NextCurrentCalState(S::kTrim4mA, 3), S::kTrim4mA);
  EXPECT_EQ(NextCurrentCalState(S::kTrim4mA, 0), S::kForce20mA);
  EXPECT_EQ(NextCurrentCalState(S::kForce20mA, 0), S::kTrim20mA);
  EXPECT_EQ(NextCurrentCalState(S::kTrim20mA, 1), S::kTrim20mA);
  EXPECT_EQ(NextCurrentCalState(S::kTrim20mA, 0), S::kFinish);
}

TEST(CurrentCalStates, OutputSelectChoosesTheDacRegisters) {
  // Selection 0 gives registers 4268 and 4269; the other tested selections, 1 and -1, both give
  // 4270 and 4271.
  EXPECT_EQ(DacRegistersFor(0).at4mA, 4268);
  EXPECT_EQ(DacRegistersFor(0).at20mA, 4269);
  for (int selection : {1, -1}) {
    EXPECT_EQ(DacRegistersFor(selection).at4mA, 4270);
    EXPECT_EQ(DacRegistersFor(selection).at20mA, 4271);
  }
}

}  // namespace
}  // namespace tavro
