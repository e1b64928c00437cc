// The echo check on the simulated transmitter: curves fetched with "Get ADC"
// through the real window, a golden curve made from good fetches, and the
// unit's curve flaws each failing its own measurement.
#include <QTest>
#include <set>
#include <string>

#include "analysis/model/echo_check.h"
#include "analysis/model/golden_curve.h"
#include "echo/echo_state.h"
#include "sim/echo_curve.h"
#include "tests/echo/echo_fixture.h"

namespace tavro::test {
namespace {

constexpr int kFirst = 1000, kCount = 5000;

class EchoCheckBenchTest : public EchoBenchTest {
 protected:
  void SetUp() override {
    EchoBenchTest::SetUp();
    // Level echo 225 mm after the reference pulse (about sample 2100), its
    // double bounce at 3000, a 1 m probe ending at 5200: all in the window.
    bench->bench().PlaceStageAt(0.0);
    transmitter().Edit([](RegisterImage& r) { r.probeLength = 1000.0f; });
    SetEchoWindow(0, QString::number(kFirst), QString::number(kCount));
  }

  EchoCurve Fetch() {
    GetAdc(*form, 0);
    EXPECT_TRUE(messages->messages.empty());
    const EchoState& state = echoState();
    EchoCurve curve;
    curve.firstIndex = kFirst;
    curve.samples.assign(state.EchoSamples[0].begin() + kFirst, state.EchoSamples[0].begin() + kFirst + kCount);
    for (size_t k = 0; k < 4; ++k) curve.markers[k] = state.EchoMarkers[k];
    return curve;
  }
};

TEST_F(EchoCheckBenchTest, GoodUnitPassesAndEachFlawFailsItsMeasurement) {
  std::vector<EchoCurve> good;
  for (int unit = 0; unit < 5; ++unit) good.push_back(Fetch());
  const GoldenBuild build = BuildGoldenCurve("TDR1-SIM", good, 30);
  ASSERT_TRUE(build.golden) << build.error.toStdString();
  const GoldenCurve& golden = *build.golden;
  const EchoCheck reference = CheckEcho(GoldenMedianCurve(golden).View(), golden);
  ASSERT_TRUE(reference.goldenPeaks.first && reference.goldenPeaks.second && reference.goldenPeaks.end);
  EXPECT_NEAR(reference.goldenPeaks.first->mm, 225.0, 0.5);
  EXPECT_NEAR(reference.goldenPeaks.end->mm, 1000.0, 0.5);

  const struct {
    std::string name;
    sim::EchoFlaws flaws;
    std::set<std::string> failed;
  } cases[] = {
      {"a good unit", {}, {}},
      {"probe end 12 mm short", {.endShiftMm = -12}, {"end echo position"}},
      {"level echo at 60 %", {.levelScale = 0.6}, {"first echo amplitude"}},
      {"an extra echo 750 mm on", {.extraAtMm = 750}, {"inside band"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    transmitter().SetEchoFlaws(c.flaws);
    const EchoCurve curve = Fetch();
    const EchoCheck check = CheckEcho(curve.View(), golden);
    ASSERT_TRUE(check.error.isEmpty()) << check.error.toStdString();
    std::set<std::string> failed;
    for (const auto& m : check.measurements) {
      if (!m.pass) failed.insert(m.name.toStdString());
    }
    EXPECT_EQ(failed, c.failed);
    EXPECT_EQ(check.pass, c.failed.empty());
    EXPECT_EQ(check.measurements.size(), 7u);
  }
}

}  // namespace
}  // namespace tavro::test
