// The current-output calibration against the simulated transmitter and
// meter: convergence on each output from the factory DAC codes, reversed
// leads, a failing DAC read, the stop click and the one-button chain.
#include <cmath>
#include <functional>

#include "connection/control/link_objects.h"
#include "widgets/window_controls.h"
#include "link/register_map.h"
#include "link/shutdown.h"
#include "procedures/procedure_state.h"
#include "tests/procedures/procedure_fixture.h"
#include "widgets/main_window_handles.h"

namespace tavro::test {
namespace {

// The magnitude of the last meter reading logged before `marker`.
double LastReadingBefore(const QStringList& lines, const char* marker) {
  const QString prefix = QStringLiteral("HP meter measure value :");
  double value = 0;
  for (const QString& line : lines.mid(0, lines.indexOf(QString::fromUtf8(marker)))) {
    if (line.startsWith(prefix)) value = std::fabs(line.mid(prefix.size()).chopped(4).toDouble());
  }
  return value;
}

class CurrentCalibrationTest : public ProcedureBenchTest {
 protected:
  void SetUp() override {
    ProcedureBenchTest::SetUp();
    OpenTransmitterLink();
  }
  // Calibrates the output the meter is wired to and checks the result.
  void ExpectConverges(int output) {
    const uint32_t commits = bench->transmitter().Commits();
    Pick(17, output - 1);
    ClickButton(9);
    const QStringList lines = LogLines();
    ASSERT_TRUE(lines.contains("==>current  calibration  Finish!!!!")) << lines.join('\n').toStdString();
    EXPECT_FALSE(lines.contains("    =====current  calibration  ERROR!!!!!====="));
    EXPECT_LE(procedureState().cal_iterations, 60);
    EXPECT_EQ(Button(9).caption->text(), "Calibration");
    for (uint16_t k = 0; k < 3; ++k) EXPECT_EQ(TransmitterWord(reg::currentCalMode + k), 0);
    EXPECT_EQ(bench->transmitter().Commits(), commits + 2);  // 4296, then 4293
    // Both forced-current registers got each target.
    EXPECT_EQ(TransmitterFloat(reg::forcedCurrent), 20.0f);
    EXPECT_EQ(TransmitterFloat(reg::forcedCurrent + 2), 20.0f);
    // The other output's DAC codes are untouched.
    const uint16_t other = output == 1 ? reg::dac + 2 : reg::dac;
    EXPECT_EQ(TransmitterWord(other), 9524);
    EXPECT_EQ(TransmitterWord(other + 1), 47619);
    // The readings that ended each trim were within Accuracy (the sign of
    // reversed leads aside), and the 4 mA code moved off the factory's.
    EXPECT_NEAR(LastReadingBefore(lines, "==>calibration 20mA output"), 4.0, 0.002);
    EXPECT_NEAR(LastReadingBefore(lines, "==>current  calibration  Finish!!!!"), 20.0, 0.002);
    EXPECT_NE(TransmitterWord(output == 1 ? reg::dac : reg::dac + 2), 9524);
    EXPECT_TRUE(lines.contains("==>calibration 4mA output"));
    EXPECT_TRUE(lines.contains("==>calibration 20mA output"));
    EXPECT_TRUE(lines.filter("HP meter measure value :").size() >= 2);
    EXPECT_TRUE(messages->messages.empty());
  }
};

TEST_F(CurrentCalibrationTest, ConvergesOnOutputOne) { ExpectConverges(1); }

class CurrentCalibrationOutputTwoTest : public CurrentCalibrationTest {
 protected:
  CurrentCalibrationOutputTwoTest() {
    options.bench.wiredOutput = 2;
    options.bench.meterLeadsReversed = true;
  }
};

// Output 2 through reversed leads: the meter reads negative, which counts
// as its magnitude.
TEST_F(CurrentCalibrationOutputTwoTest, ConvergesOnOutputTwoWithReversedLeads) { ExpectConverges(2); }

TEST_F(CurrentCalibrationTest, RefusalsWithoutTransmitterOrMeter) {
  transmitterLink().Close();
  ClickButton(9);
  EXPECT_EQ(messages->messages, std::vector<std::string>{"Device is not Connected!\n"});
  OpenTransmitterLink();
  messages->messages.clear();
  bench->Unplug(sim::Device::kMeter);
  ClickButton(9);
  ASSERT_FALSE(messages->messages.empty());
  EXPECT_EQ(messages->messages.back(), "HP meter can't open!\n");
  EXPECT_EQ(Button(9).caption->text(), "Calibration");
  EXPECT_TRUE(bench->transmitter().Writes().empty());
}

// A DAC value that could not be read must not become the base of a write.
TEST_F(CurrentCalibrationTest, FailingDacReadEndsTheRunWithoutWriting) {
  Pick(17, 0);
  script.When("4 mA forced: the transmitter answers with exceptions",
              [this] { return LogHas("==>calibration 4mA output"); },
              [this] { bench->SetFaults(sim::Device::kTransmitter, {.exceptionReplies = true}); });
  script.Start();
  ClickButton(9);
  EXPECT_TRUE(script.Pending().empty());
  EXPECT_TRUE(LogHas("DAC Value not read in 3 attempts")) << LogLines().join('\n').toStdString();
  EXPECT_EQ(LogLines().last(), "    =====current  calibration  ERROR!!!!!=====");
  EXPECT_FALSE(LogHasPrefix("DAC Value:"));
  bench->ClearFaults(sim::Device::kTransmitter);
  EXPECT_EQ(TransmitterWord(reg::dac), 9524);
  EXPECT_EQ(Button(9).caption->text(), "Calibration");
}

// A second click on "Calibration" or the program's end, once 4 mA is
// forced: the run ends at its next check with "Run Stop", before any trim,
// the meter closed and the transmitter left in calibration mode.
TEST_F(CurrentCalibrationTest, StopClickOrQuitEndsTheRunWithRunStop) {
  Pick(17, 0);
  struct Case {
    const char* how;
    std::function<void()> stop;
  };
  const Case cases[] = {
      {"Stop", [] { ClickButton(9); }},
      {"quit", [] { RequestShutdown(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    ClearLog();
    ClearShutdownRequest();
    bench->transmitter().Edit([](RegisterImage& r) { r.currentCalMode[0] = 0; });
    script.When(std::string("4 mA forced: ") + c.how, [this] { return LogHas("==>calibration 4mA output"); }, c.stop);
    script.Start();
    ClickButton(9);
    EXPECT_TRUE(script.Pending().empty());
    const QStringList lines = LogLines();
    ASSERT_TRUE(lines.contains("Run Stop")) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.last(), "    =====current  calibration  ERROR!!!!!=====");
    EXPECT_TRUE(lines.filter("!!!HP meter measure value Error:").isEmpty());
    EXPECT_FALSE(LogHasPrefix("DAC Value:"));
    EXPECT_EQ(Button(9).caption->text(), "Calibration");
    EXPECT_FALSE(procedureState().meter_port.IsOpen());
    // The run ended before leaving calibration mode.
    EXPECT_EQ(TransmitterWord(reg::currentCalMode), 1);
  }
  ClearShutdownRequest();
}

// A write the transmitter refuses (calibration mode, the forced current, a
// commit flag) ends the run with a message naming the register: an output
// that was never forced must not be trimmed until the live current happens
// to agree, nor a calibration that was not saved reported finished.
TEST_F(CurrentCalibrationTest, ARefusedWriteEndsTheRunWithoutItsFinishLine) {
  Pick(17, 0);
  const struct {
    uint16_t refused;
    std::string message;
  } cases[] = {
      {reg::currentCalMode,
       "Register 4272 (calibration mode) was not written: the output cannot be forced, the current calibration ended"},
      {reg::forcedCurrent,
       "Register 4275 (forced current) was not written: the output was not forced, the current calibration ended"},
      {reg::commitFlag0, "Register 4293 (commit) was not written: the calibrated DAC values are not saved"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refused);
    ClearLog();
    messages->messages.clear();
    bench->SetFaults(sim::Device::kTransmitter, {.refusedWrites = {c.refused}});
    ClickButton(9);
    bench->ClearFaults(sim::Device::kTransmitter);
    EXPECT_EQ(messages->messages, std::vector<std::string>{c.message});
    EXPECT_FALSE(LogHas("==>current  calibration  Finish!!!!"));
    EXPECT_EQ(LogLines().last(), "    =====current  calibration  ERROR!!!!!=====");
    EXPECT_EQ(ButtonCaption(9), "Calibration");
    EXPECT_FALSE(procedureState().meter_port.IsOpen());
  }
}

// An "Accuracy" that does not convert at a trim: the message, the button
// back at "Calibration" (a next click starts a run, it does not take itself
// for a stop) and the meter closed.
TEST_F(CurrentCalibrationTest, AnAccuracyThatDoesNotConvertRestoresTheButtonAndClosesTheMeter) {
  Pick(17, 0);
  SetFieldText(63, "0,002");
  ClickButton(9);
  EXPECT_EQ(messages->messages, std::vector<std::string>{"'0,002' is not a valid floating point value"});
  EXPECT_EQ(ButtonCaption(9), "Calibration");
  EXPECT_FALSE(procedureState().meter_port.IsOpen());
  EXPECT_TRUE(transmitterLink().IsOpen());
}

// A run that fails closes the meter, so the next run opens "HP Port" again:
// an operator who corrects a wrong port gets the port named now.
TEST_F(CurrentCalibrationTest, AFailedRunClosesTheMeterForTheNextToReopen) {
  Pick(17, 0);
  bench->SetFaults(sim::Device::kMeter, {.silent = true});
  ClickButton(9);
  EXPECT_TRUE(LogHasPrefix("!!!HP meter measure value Error:"));
  EXPECT_FALSE(procedureState().meter_port.IsOpen());
}

// Button 11: the distance calibration with its second pass, then the
// current calibration; a second click on button 11 stops the chain.
TEST_F(CurrentCalibrationTest, OneButtonRunChainsAndStopsOnItsButton) {
  OpenStagePort();
  SetFieldText(54, "3000");  // Probe Length
  SetFieldText(55, "300");   // Low Point: the first table position
  SetFieldText(56, "800");   // High Point
  SetFieldText(57, "500");   // Delay Time
  SetFieldText(59, "1");
  SetFieldText(60, "300");
  SetFieldText(61, "250");
  SetFieldText(62, "500");
  SetFieldText(64, "1000");  // Start Position
  Pick(17, 0);
  script.When("current calibration running: stop the chain",
              [this] { return LogHas("==>calibration 4mA output"); }, [] { ClickButton(11); });
  script.Start();
  ClickButton(11);
  EXPECT_TRUE(script.Pending().empty());
  const QStringList lines = LogLines();
  const auto at = [&lines](const char* line) { return lines.indexOf(QString::fromUtf8(line)); };
  ASSERT_GE(at("校正完成!!!!!"), 0) << lines.join('\n').toStdString();
  EXPECT_GT(at("//====二次校正開始====================================//"), at("校正完成!!!!!"));
  EXPECT_GT(at("Distance Calibration End!!"), 0);
  EXPECT_GT(at("Move to 1000mm"), at("Distance Calibration End!!"));
  EXPECT_GT(at("==>current  calibration  START!!!"), at("Move to 1000mm"));
  EXPECT_GT(at("Run Stop"), at("==>calibration 4mA output"));
  // Low reference from the table's first position: only the high point is
  // measured again.
  EXPECT_EQ(lines.filter("Average peak=").size(), 1);
  EXPECT_EQ(TransmitterWord(reg::lowPosition), 300);
  for (int k : {8, 9, 10, 11}) EXPECT_TRUE(Button(k).caption->text() != "Stop") << k;
  EXPECT_EQ(Button(8).caption->text(), "Auto");
  EXPECT_EQ(Button(9).caption->text(), "Calibration");
  EXPECT_EQ(Button(11).caption->text(), "懶人按鈕");
  for (int k = 13; k <= 19; ++k) EXPECT_FALSE(Button(k).caption->isEnabled()) << k;
}

}  // namespace
}  // namespace tavro::test
