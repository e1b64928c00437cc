// The distance calibrations end to end on the simulated 6 m table and
// transmitter: the multi-point "Auto" run, "Write", "Clear", the two-point
// calibration, the refusals, a failing reading and the stop clicks.
#include <QRegularExpression>
#include <QTimer>
#include <cmath>
#include <functional>
#include <limits>

#include "connection/control/link_objects.h"
#include "widgets/window_controls.h"
#include "link/register_map.h"
#include "link/shutdown.h"
#include "procedures/procedure_state.h"
#include "tests/procedures/procedure_fixture.h"
#include "widgets/main_window_handles.h"

namespace tavro::test {
namespace {

// The simulated unit's raw count at a distance.
double CountAt(double mm) { return 14.2 + 1.1037 * mm; }

class DistanceCalibrationTest : public ProcedureBenchTest {
 protected:
  void SetUp() override {
    ProcedureBenchTest::SetUp();
    OpenTransmitterLink();
    OpenStagePort();
    SetFieldText(54, "1000");  // Probe Length
    SetFieldText(55, "1000");  // Low Point
    SetFieldText(56, "2000");  // High Point
    SetFieldText(57, "1000");  // Delay Time
    SetFieldText(59, "20");    // points
    SetFieldText(60, "300");   // Distance
    SetFieldText(61, "250");   // Interval
    SetFieldText(62, "1000");  // DT
  }
  uint16_t Entry(int column, int i) { return TransmitterWord(static_cast<uint16_t>(column + i)); }
};

// 20 points from 300 mm every 250 mm with an 800 mm probe: 300 and 550
// are calibrated, 800 is not.
TEST_F(DistanceCalibrationTest, AutoRunWritesVerifiesChecksAndCommits) {
  SetFieldText(54, "800");
  const uint32_t commitsBefore = bench->transmitter().Commits();
  ClickButton(8);
  EXPECT_TRUE(LogHas("校正完成!!!!!")) << LogLines().join('\n').toStdString();
  EXPECT_FALSE(LogHas("校正異常"));
  EXPECT_EQ(Button(8).caption->text(), "Auto");
  const int distances[] = {300, 550};
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(Entry(reg::calPeakCount, i), CountAt(distances[i]), 1.5) << i;
    EXPECT_EQ(Entry(reg::calDistance, i), distances[i]) << i;
  }
  EXPECT_EQ(Entry(reg::calPeakCount, 2), 0);
  EXPECT_EQ(Entry(reg::calDistance, 2), 0);
  EXPECT_EQ(bench->transmitter().Commits(), commitsBefore + 2);  // 4293, then 4296
  EXPECT_TRUE(LogHas("Move to 300mm"));
  EXPECT_TRUE(LogHas("Move to 550mm"));
  EXPECT_FALSE(LogHas("Move to 800mm"));
  EXPECT_TRUE(LogHasPrefix("peak[9]:"));
  EXPECT_TRUE(LogHasPrefix("Average Peak="));
  EXPECT_TRUE(LogHasPrefix("[0] "));
  EXPECT_TRUE(messages->messages.empty());
}

TEST_F(DistanceCalibrationTest, RefusalsBeforeAnythingMovesOrIsWritten) {
  struct Case {
    const char* distance;
    const char* interval;
    const char* count;
    bool linkOpen;
    std::string message;
  };
  for (const Case& c : {Case{"0", "250", "3", true, "start_distance or interval value error !\n"},
                        Case{"300", "0", "3", true, "start_distance or interval value error !\n"},
                        Case{"300", "250", "21", true, "Point count must not exceed 20!\n"},
                        Case{"300", "250", "3", false, "Device is not Connected!\n"}}) {
    if (!c.linkOpen) transmitterLink().Close();
    messages->messages.clear();
    bench->transmitter().ClearWrites();
    SetFieldText(60, c.distance);
    SetFieldText(61, c.interval);
    SetFieldText(59, c.count);
    ClickButton(8);
    EXPECT_EQ(messages->messages, std::vector<std::string>{c.message}) << c.count;
    EXPECT_TRUE(bench->transmitter().Writes().empty());
    EXPECT_FALSE(LogHasPrefix("Move to"));
    EXPECT_EQ(Button(8).caption->text(), "Auto");
  }
}

// A reading that keeps failing must not reach the median or the table.
TEST_F(DistanceCalibrationTest, FailingReadingEndsTheRunWithoutWriting) {
  script.When("third reading logged: the transmitter answers with exceptions",
              [this] { return LogHasPrefix("peak[2]:"); },
              [this] { bench->SetFaults(sim::Device::kTransmitter, {.exceptionReplies = true}); });
  script.Start();
  ClickButton(8);
  EXPECT_TRUE(script.Pending().empty());
  // The fault comes in during a wait, after that reading was taken.
  EXPECT_TRUE(LogLines().filter(QRegularExpression("^peak\\[[3-9]\\]: Peak1 Count not read in 3 attempts$")).size() == 1)
      << LogLines().join('\n').toStdString();
  EXPECT_TRUE(LogHas("校正異常"));
  EXPECT_FALSE(LogHasPrefix("Average Peak="));
  EXPECT_EQ(Button(8).caption->text(), "Auto");
  bench->ClearFaults(sim::Device::kTransmitter);
  for (const sim::RegisterWrite& write : bench->transmitter().Writes()) {
    EXPECT_FALSE(write.first >= reg::calPeakCount && write.first < reg::calDistance + 20) << write.first;
  }
}

// A second click on "Auto" or the program's end, at the second reading:
// the run ends at its next checkpoint with "Run Stop", before the next
// reading and before anything is written to the table. The click also
// closes the transmitter link; the quit leaves it to the program's end.
TEST_F(DistanceCalibrationTest, StopClickOrQuitEndsTheRunWithRunStop) {
  struct Case {
    const char* how;
    std::function<void()> stop;
    bool linkOpenAfter;
  };
  const Case cases[] = {
      {"Stop", [] { ClickButton(8); }, false},
      {"quit", [] { RequestShutdown(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    ClearLog();
    ClearShutdownRequest();
    if (!transmitterLink().IsOpen()) OpenTransmitterLink();
    script.When(std::string("second reading logged: ") + c.how, [this] { return LogHasPrefix("peak[1]:"); }, c.stop);
    script.Start();
    ClickButton(8);
    EXPECT_TRUE(script.Pending().empty());
    const QStringList lines = LogLines();
    ASSERT_TRUE(lines.contains("Run Stop")) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.indexOf("校正異常"), lines.indexOf("Run Stop") + 1);
    EXPECT_FALSE(LogHasPrefix("peak[3]:"));
    EXPECT_EQ(Button(8).caption->text(), "Auto");
    EXPECT_EQ(transmitterLink().IsOpen(), c.linkOpenAfter);
    EXPECT_EQ(Entry(reg::calDistance, 0), 0);
    EXPECT_TRUE(messages->messages.empty());
  }
  ClearShutdownRequest();
}

TEST_F(DistanceCalibrationTest, WriteAndClearOneEntry) {
  // Distance 0 and slot 0: only the table is printed.
  SetFieldText(59, "0");
  SetFieldText(60, "0");
  ClickButton(6);
  EXPECT_EQ(LogLines().size(), 4) << LogLines().join('\n').toStdString();
  EXPECT_TRUE(LogLines().at(0).startsWith("[0] 0,0  [1] 0,0  [2] 0,0  [3] 0,0  [4] 0,0  "));
  EXPECT_FALSE(LogHasPrefix("peak["));

  // A slot past the table is refused before anything is measured.
  SetFieldText(59, "20");
  SetFieldText(60, "1225");
  ClickButton(6);
  EXPECT_EQ(messages->messages, std::vector<std::string>{"Table slot must be 0 to 19!\n"});
  EXPECT_TRUE(bench->transmitter().Writes().empty());

  // The target where "Distance" says: 1225 mm (stage at 1000).
  bench->bench().PlaceStageAt(1000);
  SetFieldText(59, "4");
  const uint32_t commits = bench->transmitter().Commits();
  ClickButton(6);
  EXPECT_NEAR(Entry(reg::calPeakCount, 4), CountAt(1225), 1.5);
  EXPECT_EQ(Entry(reg::calDistance, 4), 1225);
  EXPECT_EQ(bench->transmitter().Commits(), commits + 2);
  EXPECT_TRUE(LogHasPrefix("Average Peak="));

  ClickButton(7);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(Entry(reg::calPeakCount, i), 0);
    EXPECT_EQ(Entry(reg::calDistance, i), 0);
  }
  EXPECT_EQ(bench->transmitter().Commits(), commits + 4);
}

TEST_F(DistanceCalibrationTest, TwoPointCalibrationWritesSpanAndProbeEnd) {
  SetFieldText(54, "3000");
  const uint32_t commits = bench->transmitter().Commits();
  ClickButton(5);
  EXPECT_TRUE(LogHas("Distance Calibration End!!")) << LogLines().join('\n').toStdString();
  EXPECT_EQ(Button(5).caption->text(), "Calibration");
  EXPECT_TRUE(messages->messages.empty());
  const double span = 1000.0 / (CountAt(2000) - CountAt(1000));
  EXPECT_NEAR(TransmitterFloat(reg::spanValue), span, 0.002);
  EXPECT_NEAR(TransmitterFloat(reg::lowCount), CountAt(1000), 1.0);
  EXPECT_EQ(TransmitterWord(reg::lowPosition), 1000);
  EXPECT_NEAR(TransmitterWord(reg::probeEndCount), CountAt(3000) + 50, 3.0);
  EXPECT_EQ(TransmitterFloat(reg::probeLength), 3000.0f);
  EXPECT_EQ(TransmitterFloat(reg::minLevel), 3000.0f);
  EXPECT_EQ(bench->transmitter().Commits(), commits + 2);
  EXPECT_TRUE(LogHasPrefix("Span :"));
  EXPECT_TRUE(LogHasPrefix("Probe_end_cnt :"));
  EXPECT_TRUE(LogHas("Probe Length :3000"));
  EXPECT_TRUE(LogHas("Probe Max level :3000"));
  EXPECT_EQ(LogLines().last(), "Move to 1000mm");
  // The page shows what the transmitter now holds ("Min Level" is the 4 mA
  // point a QC test after it judges by).
  EXPECT_EQ(FieldText(34), "3000.00");
  EXPECT_EQ(FieldText(35), "3000");
  EXPECT_EQ(FieldText(39), "1000");
  EXPECT_EQ(FieldText(41), QString::number(TransmitterWord(reg::probeEndCount)));
}

// A unit of 3 counts per mm: a third of a millimetre per count, out of the
// range the two-point calibration accepts.
class SteepUnitTest : public DistanceCalibrationTest {
 protected:
  SteepUnitTest() { options.unit.countsPerMm = 3.0; }
};

TEST_F(SteepUnitTest, TwoPointSlopeOutOfRangeWritesTheDefaultProbeEnd) {
  SetFieldText(54, "3000");
  ClickButton(5);
  EXPECT_EQ(messages->messages, std::vector<std::string>{"校正異常"});
  EXPECT_EQ(TransmitterWord(reg::probeEndCount), 3300);  // 3000 / 0.90909
  EXPECT_FALSE(LogHas("Distance Calibration End!!"));
  EXPECT_EQ(Button(5).caption->text(), "Calibration");
}

// A table that fails its check ends the run before the commit: "異常位置:["
// with the faulty entry's index and count, then "校正異常"; the entries
// written so far stay in the transmitter, uncommitted.
TEST_F(SteepUnitTest, AFailedTableCheckNamesTheEntryAndCommitsNothing) {
  struct Case {
    const char* what;
    const char* probeLength;
    QStringList moves;
  };
  const Case cases[] = {
      // 3 counts per mm: 750 counts over the 250 mm interval, more than
      // one and a half intervals.
      {"steps too steep", "1000", {"Move to 300mm", "Move to 550mm"}},
      // No position below the probe length: nothing written, and the check
      // of an empty table reports entry 1.
      {"no position within the probe", "300", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearLog();
    SetFieldText(54, c.probeLength);
    SetFieldText(59, "2");
    bench->transmitter().ClearWrites();
    const uint32_t commits = bench->transmitter().Commits();
    ClickButton(8);
    const QStringList lines = LogLines();
    EXPECT_EQ(lines.filter(QRegularExpression("^Move to ")), c.moves);
    const QString fault = QString("異常位置:[1]%1mm").arg(Entry(reg::calPeakCount, 1));
    ASSERT_TRUE(lines.contains(fault)) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.indexOf("校正異常"), lines.indexOf(fault) + 1);
    EXPECT_FALSE(lines.contains("校正完成!!!!!"));
    EXPECT_EQ(bench->transmitter().Commits(), commits);
    for (const sim::RegisterWrite& write : bench->transmitter().Writes()) {
      EXPECT_TRUE(write.first != reg::commitFlag0 && write.first != reg::commitFlag1) << write.first;
    }
    EXPECT_EQ(ButtonCaption(8), "Auto");
    EXPECT_TRUE(messages->messages.empty());
  }
  // The steep run's entries, as written.
  EXPECT_EQ(Entry(reg::calDistance, 0), 300);
  EXPECT_EQ(Entry(reg::calDistance, 1), 550);
  EXPECT_NEAR(Entry(reg::calPeakCount, 1), 14.2 + 3.0 * 550, 1.5);
}

// One-button mode: the second pass finds a slope of a third (3 counts per
// mm) and ends the chain with "二次校正錯誤!!": no two-point result, no
// current calibration, button 11 still running.
TEST_F(SteepUnitTest, ASecondPassSlopeOutOfRangeEndsTheOneButtonRun) {
  SetFieldText(54, "3000");
  SetFieldText(59, "1");
  const float spanBefore = TransmitterFloat(reg::spanValue);
  const uint16_t lowPositionBefore = TransmitterWord(reg::lowPosition);
  ClickButton(11);
  const QStringList lines = LogLines();
  const auto at = [&lines](const char* line) { return lines.indexOf(QString::fromUtf8(line)); };
  ASSERT_GE(at("校正完成!!!!!"), 0) << lines.join('\n').toStdString();
  EXPECT_GT(at("//====二次校正開始====================================//"), at("校正完成!!!!!"));
  // The low reference (1000 mm, above the table's one position) and the
  // high point are measured.
  EXPECT_EQ(lines.filter("Average peak=").size(), 2);
  EXPECT_GT(at("二次校正錯誤!!"), at("//====二次校正開始====================================//"));
  EXPECT_EQ(at("校正異常"), at("二次校正錯誤!!") + 1);
  EXPECT_LT(at("Distance Calibration End!!"), 0);
  EXPECT_LT(at("==>current  calibration  START!!!"), 0);
  EXPECT_EQ(TransmitterFloat(reg::spanValue), spanBefore);
  EXPECT_EQ(TransmitterWord(reg::lowPosition), lowPositionBefore);
  EXPECT_EQ(ButtonCaption(8), "Auto");
  EXPECT_EQ(ButtonCaption(11), "Running....");
  EXPECT_TRUE(messages->messages.empty());
}

// A table entry that never reads back as written (its memory cell does not
// take the count): four attempts, then the run ends without a message of
// its own, before the next position, the table check and the commit.
TEST_F(DistanceCalibrationTest, AnEntryThatNeverReadsBackEndsTheRunAfterFourAttempts) {
  bench->SetFaults(sim::Device::kTransmitter, {.unheldWrites = {static_cast<uint16_t>(reg::calPeakCount + 1)}});
  const uint32_t commits = bench->transmitter().Commits();
  ClickButton(8);
  bench->ClearFaults(sim::Device::kTransmitter);
  const QStringList lines = LogLines();
  EXPECT_EQ(lines.filter(QRegularExpression("^Move to ")), (QStringList{"Move to 300mm", "Move to 550mm"}))
      << lines.join('\n').toStdString();
  // Each attempt writes the count, then the distance, and reads both back.
  int distanceWrites = 0;
  for (const sim::RegisterWrite& write : bench->transmitter().Writes()) {
    if (write.first == reg::calDistance + 1) ++distanceWrites;
  }
  EXPECT_EQ(distanceWrites, 4);
  EXPECT_EQ(lines.last(), "校正異常");
  EXPECT_FALSE(LogHasPrefix("異常位置:["));
  EXPECT_FALSE(LogHas("校正完成!!!!!"));
  EXPECT_EQ(bench->transmitter().Commits(), commits);
  EXPECT_EQ(Entry(reg::calDistance, 0), 300);
  EXPECT_EQ(Entry(reg::calPeakCount, 1), 0);
  EXPECT_EQ(ButtonCaption(8), "Auto");
  EXPECT_TRUE(messages->messages.empty());
}

TEST_F(DistanceCalibrationTest, TwoPointHighPointLimitAndStop) {
  SetFieldText(56, "5801");
  ClickButton(5);
  EXPECT_EQ(messages->messages, std::vector<std::string>{"校正量程超過五米八"});
  EXPECT_EQ(Button(5).caption->text(), "Calibration");
  messages->messages.clear();

  SetFieldText(56, "5800");
  script.When("first reading logged: Stop", [this] { return LogHasPrefix("peak[0]:"); },
              [] { ClickButton(5); });
  script.Start();
  ClickButton(5);
  EXPECT_TRUE(script.Pending().empty());
  EXPECT_TRUE(LogHas("Run Stop")) << LogLines().join('\n').toStdString();
  EXPECT_FALSE(LogHasPrefix("Average peak="));
  EXPECT_EQ(Button(5).caption->text(), "Calibration");
  EXPECT_FALSE(transmitterLink().IsOpen());
  EXPECT_TRUE(messages->messages.empty());
}

}  // namespace
}  // namespace tavro::test

namespace tavro::test {
namespace {

// Writes that end a calibration are checked: one the transmitter refuses
// ends the run with a message naming the register, and the run never logs
// its finish line.
TEST_F(DistanceCalibrationTest, RefusedCommitAndResultWritesAreNeverReportedDone) {
  struct Case {
    int button;
    uint16_t refused;
    std::string message;
    const char* finishLine;
  };
  for (const Case& c :
       {Case{8, reg::commitFlag0,
             "Register 4293 (commit) was not written: the calibration table is not saved in the transmitter",
             "校正完成!!!!!"},
        Case{5, reg::spanValue,
             "Register 4266 (Span Value) was not written: the two-point result is not complete in the transmitter",
             "Distance Calibration End!!"},
        Case{5, reg::commitFlag1,
             "Register 4296 (commit) was not written: the two-point result is not saved in the transmitter",
             "Distance Calibration End!!"}}) {
    SCOPED_TRACE(c.refused);
    ClearLog();
    messages->messages.clear();
    SetFieldText(54, "3000");
    SetFieldText(59, "1");
    bench->SetFaults(sim::Device::kTransmitter, {.refusedWrites = {c.refused}});
    ClickButton(c.button);
    bench->ClearFaults(sim::Device::kTransmitter);
    EXPECT_EQ(messages->messages, std::vector<std::string>{c.message});
    EXPECT_FALSE(LogHas(c.finishLine)) << LogLines().join('\n').toStdString();
    if (c.button == 8) {
      EXPECT_TRUE(LogHas("校正異常"));
    }
    EXPECT_EQ(ButtonCaption(c.button), c.button == 8 ? "Auto" : "Calibration");
  }
}

// A field that does not convert at a checkpoint of the run: its message,
// and the button back at its idle caption, so that the next click starts a
// run instead of closing the transmitter link.
TEST_F(DistanceCalibrationTest, AFieldThatDoesNotConvertRestoresTheCaption) {
  struct Case {
    int button;
    int field;  // emptied
    const char* idle;
  };
  for (const Case& c : {Case{8, 54, "Auto"}, Case{8, 62, "Auto"}, Case{5, 57, "Calibration"}}) {
    SCOPED_TRACE(c.field);
    messages->messages.clear();
    const QString kept = FieldText(c.field);
    SetFieldText(c.field, "");
    ClickButton(c.button);
    SetFieldText(c.field, kept);
    EXPECT_EQ(messages->messages, std::vector<std::string>{"'' is not a valid integer value"});
    EXPECT_EQ(ButtonCaption(c.button), c.idle);
    EXPECT_TRUE(transmitterLink().IsOpen());
  }
}

// A reading that is not a number is a failed reading: it never becomes a
// table entry (its conversion to a count would be undefined).
class NotANumberUnitTest : public DistanceCalibrationTest {
 protected:
  NotANumberUnitTest() { options.unit.countsPerMm = std::numeric_limits<double>::quiet_NaN(); }
};

TEST_F(NotANumberUnitTest, ANonFiniteReadingWritesNoEntry) {
  SetFieldText(59, "0");  // slot
  SetFieldText(60, "300");
  ClickButton(6);
  EXPECT_TRUE(LogHas("校正異常"));
  EXPECT_TRUE(LogHas("peak[0]: Peak1 Count not read in 3 attempts"));
  for (const sim::RegisterWrite& write : bench->transmitter().Writes()) {
    EXPECT_FALSE(write.first >= reg::calPeakCount && write.first < reg::calDistance + 20) << write.first;
  }
}

// A stepped run going when "Auto" starts ends there: between the run's own
// move and its readings the table stays put.
TEST_F(DistanceCalibrationTest, AStartingCalibrationEndsTheSteppedRun) {
  SetFieldText(55, "300");
  SetFieldText(56, "2000");
  SetFieldText(57, "0");    // a step every tick
  SetFieldText(58, "100");  // of 100 mm
  SetFieldText(59, "1");
  ClickButton(3);
  ASSERT_TRUE(form->Timer4.isActive());
  EXPECT_EQ(ButtonCaption(3), "Stepping...");
  bench->servoDrive()->ClearWrites();
  ClickButton(8);
  EXPECT_TRUE(LogHas("校正完成!!!!!")) << LogLines().join('\n').toStdString();
  EXPECT_FALSE(form->Timer4.isActive());
  EXPECT_EQ(ButtonCaption(3), "Auto Test");
  EXPECT_TRUE(LogHas("Auto Test Stop: a calibration started"));
  // Only the calibration's move to 300 mm (75 mm of table): 14423 pulses.
  EXPECT_EQ(Pairs(DriveWrites()), (Writes{{271, 1}, {272, 4423}, {548, 150}, {1031, 1}, {1031, 257}}));
}

// Without the stage connected the calibration cannot put the target
// anywhere: it says so and measures nothing.
TEST_F(DistanceCalibrationTest, ACalibrationWithoutTheStageMeasuresNothing) {
  procedureState().stage_port_6m.Close();
  SetFieldText(59, "1");
  ClickButton(8);
  EXPECT_EQ(messages->messages, std::vector<std::string>{"Motor Port is not connected: the table cannot move"});
  EXPECT_FALSE(LogHasPrefix("peak[0]:"));
  EXPECT_TRUE(LogHas("校正異常"));
  EXPECT_EQ(Entry(reg::calDistance, 0), 0);

  messages->messages.clear();
  ClickButton(5);
  EXPECT_EQ(messages->messages, std::vector<std::string>{"Motor Port is not connected: the table cannot move"});
  EXPECT_FALSE(LogHas("Distance Calibration End!!"));
  EXPECT_EQ(ButtonCaption(5), "Calibration");
}

}  // namespace
}  // namespace tavro::test
