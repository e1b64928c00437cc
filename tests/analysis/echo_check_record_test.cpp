// The echo check as a step of the unit's run, as the records keep it.
#include <gtest/gtest.h>

#include "analysis/recording/echo_check_record.h"
#include "records/recorder/recorder.h"
#include "records/recorder/records_state.h"
#include "tests/analysis/synthetic_curve.h"

namespace tavro::test {
namespace {

// Records are reset both before and after each test, so runs begun in one test never show up in
// another.
class EchoCheckRecordTest : public ::testing::Test {
 protected:
  void SetUp() override { recordsState().Reset(); }
  void TearDown() override { recordsState().Reset(); }
};

// The three curves differ only in their noise seed. The second marker is 0 and there is no pulse
// near 3000, so the records below hold no second-echo measurement.
GoldenCurve Golden() {
  std::vector<EchoCurve> curves;
  for (uint32_t seed = 1; seed <= 3; ++seed) {
    curves.push_back(SyntheticCurve(1000, 5000, {{1200, 1650}, {2100.4, 900}, {5200.2, 400}}, {1200, 2100, 0, 5200}, 5, seed));
  }
  return *BuildGoldenCurve("TDR1", curves, 30).golden;
}

TEST_F(EchoCheckRecordTest, EachMeasurementIsAReadingOfTheStepWithItsVerdict) {
  // Each run starts as a QC verify run, and the measurements are read back from it by its id.
  const QString run = BeginRun({RunKind::kQcVerify, {}, {}, {}});
  // No end echo where the golden curve has one.
  const EchoCurve unit = SyntheticCurve(1000, 5000, {{1200, 1650}, {2100.4, 900}}, {1200, 2100, 0, 5200}, 5, 9);
  // Recorded without a step name, every measurement lands under the step "echo check".
  RecordEchoCheck(run, CheckEcho(unit.View(), Golden()));
  const RunRecord* record = KnownRun(run);
  ASSERT_NE(record, nullptr);
  // The rows follow the order of the check's measurements, each with its unit, its limits and
  // whether a value came with it.
  const struct {
    const char* name;
    const char* unit;
    double low, high;
    Verdict verdict;
    bool hasValue;
  } expected[] = {
      {"inside band", "%", 99.5, 100, Verdict::kPass, true},
      {"first echo position", "mm", -2, 2, Verdict::kPass, true},
      {"first echo amplitude", "%", -15, 15, Verdict::kPass, true},
      {"end echo position", "mm", -2, 2, Verdict::kFail, false},
      {"end echo amplitude", "%", -15, 15, Verdict::kFail, true},
  };
  ASSERT_EQ(record->measurements.size(), std::size(expected));
  for (size_t k = 0; k < std::size(expected); ++k) {
    const Measurement& m = record->measurements[k];
    SCOPED_TRACE(expected[k].name);
    EXPECT_EQ(m.step, "echo check");
    EXPECT_EQ(m.name, expected[k].name);
    EXPECT_EQ(m.unit, expected[k].unit);
    EXPECT_EQ(m.low, expected[k].low);
    EXPECT_EQ(m.high, expected[k].high);
    EXPECT_EQ(m.verdict, expected[k].verdict);
    EXPECT_EQ(m.value.has_value(), expected[k].hasValue);
  }
  // A missing end echo has no position, so its reading holds the text "missing" and no number.
  EXPECT_EQ(record->measurements[3].text, "missing");
  // The missing end echo still gets an amplitude: -100 %, the whole golden amplitude gone, which
  // is far outside ±15 %.
  EXPECT_EQ(*record->measurements[4].value, -100.0);
}

TEST_F(EchoCheckRecordTest, ACheckThatCouldNotBeMadeIsAFailedFact) {
  const QString run = BeginRun({RunKind::kQcVerify, {}, {}, {}});
  // 100 samples from 1000 cover only 1000-1099, which is short of the golden window 1000-5999. The
  // check can't be made, and its error becomes one failed measurement under the step name that was
  // passed.
  const EchoCurve shorter = SyntheticCurve(1000, 100, {}, {});
  RecordEchoCheck(run, CheckEcho(shorter.View(), Golden()), "echo check at 500 mm");
  const RunRecord* record = KnownRun(run);
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->measurements.size(), 1u);
  EXPECT_EQ(record->measurements[0].step, "echo check at 500 mm");
  EXPECT_EQ(record->measurements[0].verdict, Verdict::kFail);
  EXPECT_TRUE(record->measurements[0].text.startsWith("the curve covers samples 1000-1099"));
}

// A golden curve whose echoes' frames cover its whole window leaves the
// band nothing to judge: "not checked", neither a pass of 100 % nor a fail.
TEST_F(EchoCheckRecordTest, ABandWithNothingToJudgeIsNotChecked) {
  // Only the first-echo marker is set. A frame 400 samples either side of 1400 spans 1000-1800,
  // the whole 800-sample window 1000-1799.
  const EchoMarkerSet markers{0, 1400, 0, 0};
  std::vector<EchoCurve> curves;
  for (uint32_t seed = 1; seed <= 3; ++seed) {
    curves.push_back(SyntheticCurve(1000, 800, {{1400, 900}}, markers, 5, seed));
  }
  const GoldenCurve golden = *BuildGoldenCurve("TDR1", curves, 30).golden;
  // Far off the band everywhere, its echo where the golden curve has it.
  EchoCurve unit = SyntheticCurve(1000, 800, {{1400, 900}}, markers, 5, 9);
  // Raising the first 300 samples by 400 puts them far outside a band of margin 30. Since they lie
  // inside the echo's frame, the band still judges none of them.
  for (size_t k = 0; k < 300; ++k) unit.samples[k] = static_cast<int16_t>(unit.samples[k] + 400);
  const EchoCheck check = CheckEcho(unit.View(), golden);
  ASSERT_TRUE(check.error.isEmpty()) << check.error.toStdString();
  ASSERT_FALSE(check.measurements.empty());
  const EchoCheckMeasurement& band = check.measurements[0];
  EXPECT_EQ(band.name, "inside band");
  EXPECT_FALSE(band.value.has_value());
  EXPECT_EQ(band.text, "not checked");
  // A "not checked" band measurement doesn't make the check fail.
  EXPECT_TRUE(check.pass);

  const QString run = BeginRun({RunKind::kQcVerify, {}, {}, {}});
  RecordEchoCheck(run, check);
  const RunRecord* record = KnownRun(run);
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->measurements.size(), check.measurements.size());
  const Measurement& m = record->measurements[0];
  EXPECT_EQ(m.name, "inside band");
  EXPECT_FALSE(m.value.has_value());
  EXPECT_EQ(m.text, "not checked");
  // In the record it gets neither a pass nor a fail verdict.
  EXPECT_EQ(m.verdict, Verdict::kNone);
}

}  // namespace
}  // namespace tavro::test
