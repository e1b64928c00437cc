// The calibrations at real speed: every wait as the operator sees it. A
// run never ends before its waits add up; the upper side is judged on the
// median of three runs, and a single run capped only against gross faults
// (a doubled wait), as the machine may stall.
#include <chrono>
#include <vector>

#include "widgets/window_controls.h"
#include "link/register_map.h"
#include "tests/procedures/procedure_fixture.h"
#include "tests/support/timing_verdict.h"
#include "widgets/main_window_handles.h"

namespace tavro::test {
namespace {

// The median run may take this much longer than its waits and silences add
// up to: the bytes on the line and the window's work.
constexpr double kMedianAtMost = 1.06;

class RealSpeedTest : public ProcedureBenchTest {
 protected:
  RealSpeedTest() {
    timeScale = 1.0;
    fastMode = false;  // the design's timings are what it measures
  }
  void SetUp() override {
    ProcedureBenchTest::SetUp();
    OpenTransmitterLink();
  }
};

// One table position: move, DT 300, ten readings 500 ms apart, the write
// with its two 100 ms pauses, the table dump and check (500 ms each) and
// the commit's 1000 + 500 ms.
TEST_F(RealSpeedTest, DistanceCalibrationOfOnePosition) {
  OpenStagePort();
  SetFieldText(54, "3000");
  SetFieldText(55, "1000");
  SetFieldText(56, "2000");
  SetFieldText(59, "1");
  SetFieldText(60, "300");
  SetFieldText(61, "250");
  SetFieldText(62, "300");
  std::vector<double> samples;
  for (int i = 0; i < 3; ++i) {
    ClearLog();
    const auto start = std::chrono::steady_clock::now();
    ClickButton(8);
    samples.push_back(MsSince(start));
    EXPECT_TRUE(LogHas("校正完成!!!!!")) << LogLines().join('\n').toStdString();
    EXPECT_NEAR(TransmitterWord(reg::calPeakCount), 14.2 + 1.1037 * 300, 1.5);
    EXPECT_EQ(TransmitterWord(reg::calDistance), 300);
  }
  // Waits 8000 ms; 25 transactions of at least the line's 300 ms silence.
  const double model = 300 + 10 * 500 + 2 * 100 + 2 * 500 + 1000 + 500 + 25 * 300;
  EXPECT_TRUE(WithinTiming(samples, {model, kMedianAtMost * model, 2 * model}));
}

// The meter says nothing: the run ends after its first wait and reading
// with the reading error. Set-up 6 x 300 ms, the identity query for the
// records (its 300 ms pause and 600 ms time-out), the 1000 ms wait, the
// read's 300 ms pause and its 600 ms time-out.
TEST_F(RealSpeedTest, CurrentCalibrationStopsAtOnceOnASilentMeter) {
  bench->SetFaults(sim::Device::kMeter, {.silent = true});
  Pick(17, 0);
  std::vector<double> samples;
  for (int i = 0; i < 3; ++i) {
    ClearLog();
    const auto start = std::chrono::steady_clock::now();
    ClickButton(9);
    samples.push_back(MsSince(start));
    const QStringList lines = LogLines();
    EXPECT_EQ(lines, (QStringList{"!!!HP meter measure value Error:0  mA",
                                  "    =====current  calibration  ERROR!!!!!====="}));
    EXPECT_EQ(Button(9).caption->text(), "Calibration");
    EXPECT_TRUE(bench->transmitter().Writes().empty());
  }
  const double model = 6 * 300 + 300 + 600 + 1000 + 300 + 600;
  EXPECT_TRUE(WithinTiming(samples, {model, kMedianAtMost * model, 1.5 * model}));
}

}  // namespace
}  // namespace tavro::test
