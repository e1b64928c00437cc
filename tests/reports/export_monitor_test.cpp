// The echo data export ("Excel Save") and the monitor log against the
// simulated transmitter, in the real window offscreen; the workbooks are
// read back with openpyxl. The clock is a test clock, so names and days are
// known.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineSeries>
#include <QTest>
#include <map>

#include "analysis/model/curve_csv.h"
#include "echo/echo_state.h"
#include "echo/echo_controls.h"
#include "echo/gathered_plots.h"
#include "link/live_readings.h"
#include "link/register_map.h"
#include "reports/export_workbooks.h"
#include "reports/monitor_log.h"
#include "reports/report_names.h"
#include "reports/reports_state.h"
#include "tests/echo/echo_fixture.h"
#include "tests/reports/workbook_reader.h"
#include "widgets/main_window_handles.h"
#include "widgets/window_controls.h"

namespace tavro::test {
namespace {

const QDateTime kEvening(QDate(2019, 6, 11), QTime(18, 0, 0));

void ExpectCells(const WorkbookCells& actual, const WorkbookCells& expected) {
  EXPECT_EQ(CellDifferences(actual, expected), "");
}

class WorkbookBenchTest : public EchoBenchTest {
 protected:
  void SetUp() override {
    EchoBenchTest::SetUp();
    reportsState().clock = [this] { return now; };
  }
  QString ExportFolder() const { return exeDir->path() + "TDR_AdcData/"; }
  QStringList Workbooks() const {
    return QDir(ExportFolder()).entryList({"*.xlsx"}, QDir::Files, QDir::Name);
  }
  QStringList LogLines() const { return mainWindow().log_box->lines(); }
  // The monitor log's saves run on a thread of their own: until they have
  // ended and the log has their lines.
  static void SavesDone() {
    WaitForMonitorSaves();
    QCoreApplication::processEvents();
  }

  QDateTime now = kEvening;
};

// --- "Excel Save" ---------------------------------------------------------

void ClickExcelSave(TForm1& form) {
  ClickButton(19);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form.Timer1.isActive() && ButtonCaption(19) == "Excel Save"; }, 20000));
}

TEST_F(WorkbookBenchTest, ExportWritesTheThreeWindowsAsColumns) {
  auto& samples = echoState().EchoSamples;
  for (int c = 0; c < 3; ++c) {
    for (int i = 0; i < kEchoCurveLength; ++i) samples[c][i] = static_cast<int16_t>((i * 7 + c * 1000) % 4096 - 2048);
  }
  SetEchoWindow(0, "0", "4000");
  SetEchoWindow(1, "100", "4000");
  SetEchoWindow(2, "26000", "4000");
  ClickExcelSave(*form);

  ASSERT_EQ(Workbooks(), QStringList{"TEMP_20190611 18_00_00.xlsx"});
  const QString path = ExportFolder() + "TEMP_20190611 18_00_00.xlsx";
  WorkbookCells expected;
  const int firsts[3] = {0, 100, 26000};
  for (int c = 0; c < 3; ++c) {
    expected[{1, 1, c + 1}] = QString("Lineseries_%1").arg(c + 1);
    for (int i = 0; i < 4000; ++i) expected[{1, 2 + i, c + 1}] = double(samples[c][firsts[c] + i]);
  }
  WorkbookCells cells = ReadWorkbook(path);
  // openpyxl skips nothing but empty cells; zeros are values.
  EXPECT_EQ(cells.size(), expected.size());
  ExpectCells(cells, expected);
  EXPECT_TRUE(LogLines().contains("Workbook saved: " + path));
  EXPECT_EQ(EchoButtonsEnabled(), kAllEnabled);
  EXPECT_FALSE(reportsState().echoExport.excel_open());
  EXPECT_TRUE(messages->messages.empty());
  // Beside it, each curve as CSV with the markers, and the chart as PNG.
  for (int c = 0; c < 3; ++c) {
    SCOPED_TRACE(c);
    const QString csv = ExportFolder() + QString("TEMP_20190611 18_00_00_curve%1.csv").arg(c + 1);
    const CurveCsvRead read = LoadCurveCsv(csv);
    ASSERT_TRUE(read.curve) << read.error.toStdString();
    EXPECT_EQ(read.curve->firstIndex, firsts[c]);
    EXPECT_TRUE(std::equal(read.curve->samples.begin(), read.curve->samples.end(), samples[c].begin() + firsts[c]));
    EXPECT_EQ(read.curve->samples.size(), 4000u);
    EXPECT_EQ(read.curve->markers[kMarkerEnd], echoState().EchoMarkers[3]);
    EXPECT_TRUE(LogLines().contains("Curve saved: " + csv));
  }
  const QImage chart(ExportFolder() + "TEMP_20190611 18_00_00.png");
  EXPECT_FALSE(chart.isNull());
  EXPECT_GT(chart.width(), 100);
}

TEST_F(WorkbookBenchTest, ExportEdgesOfTheWindowFields) {
  // Empty lengths: the headings only.
  SetEchoWindow(0, "", "");
  SetEchoWindow(1, "", "");
  SetEchoWindow(2, "", "");
  ClickExcelSave(*form);
  WorkbookCells headings{{{1, 1, 1}, "Lineseries_1"}, {{1, 1, 2}, "Lineseries_2"}, {{1, 1, 3}, "Lineseries_3"}};
  EXPECT_EQ(ReadWorkbook(ExportFolder() + "TEMP_20190611 18_00_00.xlsx"), headings);

  // A window leaving the curve keeps what is inside and says what is not.
  now = now.addSecs(1);
  echoState().EchoSamples[0][29999] = 77;
  SetEchoWindow(0, "29999", "5");
  ClickExcelSave(*form);
  headings[{1, 2, 1}] = 77.0;
  EXPECT_EQ(ReadWorkbook(ExportFolder() + "TEMP_20190611 18_00_01.xlsx"), headings);
  EXPECT_TRUE(LogLines().contains("Curve 1: samples 29999 to 30003 are outside the curve and not saved"));

  // A length that is not a number: its message, the buttons back, no file.
  now = now.addSecs(1);
  SetEchoWindow(0, "0", "12x");
  ClickExcelSave(*form);
  EXPECT_EQ(messages->messages, std::vector<std::string>{"'12x' is not a valid integer value"});
  EXPECT_EQ(Workbooks().size(), 2);
  EXPECT_EQ(EchoButtonsEnabled(), kAllEnabled);
}

TEST_F(WorkbookBenchTest, AnUnwritableExportFolderLosesNothing) {
  ASSERT_TRUE(QFile(ExportFolder().chopped(1)).open(QIODevice::WriteOnly));  // a file where the folder goes
  SetEchoWindow(0, "0", "3");
  ClickExcelSave(*form);
  EXPECT_EQ(messages->messages, std::vector<std::string>{"建立資料夾錯誤"});
  // The workbook stays open with its cells; the next save, once the folder
  // can be made, writes them.
  EXPECT_TRUE(reportsState().echoExport.excel_open());
  ASSERT_TRUE(QFile::remove(ExportFolder().chopped(1)));
  messages->messages.clear();
  ClickExcelSave(*form);
  EXPECT_TRUE(messages->messages.empty());
  EXPECT_EQ(Workbooks(), QStringList{"TEMP_20190611 18_00_00.xlsx"});
  EXPECT_FALSE(reportsState().echoExport.excel_open());
}

// An installed copy saves in the user's data folder and the log names the
// file; nothing lands beside the executable.
TEST_F(WorkbookBenchTest, AReadOnlyProgramFolderSavesInTheUsersDataFolder) {
  const ScratchUserFolders user;
  exeDir->SetReadOnly(true);
  SetEchoWindow(0, "0", "10");
  ClickExcelSave(*form);
  EXPECT_TRUE(messages->messages.empty());
  const QString saved = user.data() + "TDR_AdcData/TEMP_20190611 18_00_00.xlsx";
  EXPECT_TRUE(QFileInfo::exists(saved));
  EXPECT_TRUE(LogLines().contains("Workbook saved: " + saved)) << LogLines().join('\n').toStdString();
  EXPECT_FALSE(QFileInfo::exists(ExportFolder()));
}

// A monitor log that cannot open its journal says so and leaves the other
// slots as they are.
TEST_F(WorkbookBenchTest, AFailedMonitorOpenLeavesTheExportAlone) {
  OpenExportWorkbook(ExportKind::kEchoData);
  ASSERT_TRUE(QFile(ExportFolder().chopped(1)).open(QIODevice::WriteOnly));  // a file where the folder goes
  OpenExportWorkbook(ExportKind::kMonitorLog);
  EXPECT_EQ(messages->messages, std::vector<std::string>{"目錄下找不到 .xls檔案"});
  EXPECT_FALSE(ExportWorkbookOpen(ExportKind::kMonitorLog));
  EXPECT_TRUE(ExportWorkbookOpen(ExportKind::kEchoData));
  EXPECT_NE(reportsState().echoExport.book, nullptr);
}

// --- The monitor log ------------------------------------------------------

class MonitorLogTest : public WorkbookBenchTest {
 protected:
  void SetUp() override {
    WorkbookBenchTest::SetUp();
    SetEchoWindow(0, "100", "400");
    SetButtonCaption(20, ".....");  // monitoring, as the button leaves it
  }
  void TearDown() override {
    form->Timer5.stop();
    WorkbookBenchTest::TearDown();
  }
  // One tick; the column it must log, from the bench: the test clock's
  // time, the two display values the transmitter shows (both outputs forced
  // to currents of this tick's own, shown as "Current Output") and the
  // samples the transmitter sent.
  MonitorColumn Tick() {
    const float display1 = 4.5f + static_cast<float>(ticks);
    const float display2 = 19.25f - static_cast<float>(ticks);
    ++ticks;
    transmitter().Edit([&](RegisterImage& r) {
      r.currentCalMode[0] = 1;
      r.forcedCurrent[0] = display1;
      r.forcedCurrent[1] = display2;
      r.displayContext[0] = r.displayContext[1] = 4;
    });
    transmitter().ClearEchoChunksSent();
    Timer5Timer(form->Timer5);
    return {now.toString("yyyyMMdd HH_mm_ss").toStdString(), display1, display2, SentSamples(100, 400)};
  }
  // Samples first .. first + count - 1 of the curve as the transmitter's
  // chunk replies carried them.
  std::vector<int16_t> SentSamples(int first, int count) {
    std::map<int, int16_t> sent;
    for (const sim::EchoChunkSent& chunk : transmitter().EchoChunksSent()) {
      for (size_t i = 0; i < chunk.samples.size(); ++i) sent[chunk.firstIndex + static_cast<int>(i)] = chunk.samples[i];
    }
    std::vector<int16_t> samples;
    for (int i = first; i < first + count; ++i) {
      const auto at = sent.find(i);
      EXPECT_NE(at, sent.end()) << "sample " << i << " was not sent";
      samples.push_back(at == sent.end() ? int16_t{-1} : at->second);
    }
    return samples;
  }
  void SwitchOffAndTick() {
    SetButtonCaption(20, "Monitor");
    Timer5Timer(form->Timer5);
    SavesDone();
  }
  int ticks = 0;

  static WorkbookCells Expected(const std::vector<MonitorColumn>& columns) {
    WorkbookCells cells;
    for (size_t k = 0; k < columns.size(); ++k) {
      const int c = static_cast<int>(k) + 1;
      cells[{1, 1, c}] = QString::fromStdString(columns[k].stamp);
      cells[{1, 2, c}] = "Display1";
      cells[{1, 3, c}] = double(columns[k].display1);
      cells[{1, 4, c}] = "Display2";
      cells[{1, 5, c}] = double(columns[k].display2);
      cells[{1, 6, c}] = "ADC";
      for (size_t i = 0; i < columns[k].samples.size(); ++i) cells[{1, 7 + int(i), c}] = double(columns[k].samples[i]);
    }
    return cells;
  }
};

TEST_F(MonitorLogTest, TmIntervals) {
  const struct {
    int item;
    int intervalMs;
  } cases[] = {{-1, 6000}, {0, 30000}, {1, 300000}, {2, 600000}, {3, 1800000}, {4, 3600000}};
  for (const auto& c : cases) {
    SetChoiceIndex(19, c.item);
    Timer5Timer(form->Timer5);
    EXPECT_EQ(form->Timer5.interval(), c.intervalMs) << c.item;
    EXPECT_TRUE(form->Timer5.isActive());
  }
}

TEST_F(MonitorLogTest, LogsAColumnPerTickAndSavesWhenSwitchedOff) {
  SetChoiceIndex(19, 0);  // "1 min"
  std::vector<MonitorColumn> columns;
  for (int k = 0; k < 3; ++k) {
    columns.push_back(Tick());
    EXPECT_EQ(reportsState().monitor_column, k + 1);
    now = now.addSecs(30);
  }
  EXPECT_FALSE(echoState().EchoPort.IsOpen());
  EXPECT_TRUE(Workbooks().isEmpty());  // nothing saved while logging
  SwitchOffAndTick();
  EXPECT_FALSE(form->Timer5.isActive());
  ASSERT_EQ(Workbooks(), QStringList{"MONITOR_20190611 18_01_30.xlsx"});
  ExpectCells(ReadWorkbook(ExportFolder() + Workbooks()[0]), Expected(columns));
  EXPECT_FALSE(QFileInfo::exists(MonitorJournalPath()));
  EXPECT_TRUE(messages->messages.empty());
  // The curve's plot gathered the three acquisitions.
  ASSERT_EQ(GatheredPlots().size(), 3u);
  for (const QLineSeries* plot : GatheredPlots()) EXPECT_EQ(plot->count(), 400);
}

TEST_F(MonitorLogTest, WithoutATmChoiceItPlotsAndWritesNothing) {
  SetChoiceIndex(19, -1);
  Tick();
  Tick();
  SwitchOffAndTick();
  EXPECT_EQ(GatheredPlots().size(), 2u);
  EXPECT_FALSE(QFileInfo::exists(ExportFolder()));
  EXPECT_EQ(reportsState().monitor_column, 0);
}

TEST_F(MonitorLogTest, ANewDayStartsANewWorkbook) {
  SetChoiceIndex(19, 0);
  now = QDateTime(QDate(2019, 6, 11), QTime(23, 59, 50));
  const MonitorColumn lastOfDay = Tick();
  now = QDateTime(QDate(2019, 6, 12), QTime(0, 0, 20));
  Timer5Timer(form->Timer5);  // the day's save
  EXPECT_TRUE(form->Timer5.isActive());
  EXPECT_FALSE(ExportWorkbookOpen(ExportKind::kMonitorLog)) << "the day's journal still takes the columns";
  // The next day's journal takes its first column while the day is saved.
  now = now.addSecs(1);
  const MonitorColumn first = Tick();
  EXPECT_EQ(reportsState().monitor_column, 1);
  SavesDone();
  ASSERT_EQ(Workbooks(), QStringList{"MONITOR_20190612 00_00_20.xlsx"});
  ExpectCells(ReadWorkbook(ExportFolder() + Workbooks()[0]), Expected({lastOfDay}));
  now = now.addSecs(30);
  SwitchOffAndTick();
  ASSERT_EQ(Workbooks().size(), 2);
  ExpectCells(ReadWorkbook(ExportFolder() + Workbooks()[1]), Expected({first}));
}

// A failed acquisition ends the log without a save; its columns are on disk
// and become a workbook at the next start, as after a crash.
TEST_F(MonitorLogTest, AFailedAcquisitionStopsTheLogAndItsColumnsSurvive) {
  SetChoiceIndex(19, 0);
  const MonitorColumn logged = Tick();
  transmitter();  // the bench stays; its echo goes silent
  bench->SetFaults(sim::Device::kTransmitter, {.silent = true});
  now = now.addSecs(30);
  Timer5Timer(form->Timer5);
  EXPECT_FALSE(form->Timer5.isActive());
  EXPECT_EQ(messages->messages, std::vector<std::string>{"ADC Reading Error"});
  EXPECT_TRUE(Workbooks().isEmpty());
  EXPECT_TRUE(QFileInfo::exists(MonitorJournalPath()));
  // The line is let go: "Modbus" can take it.
  EXPECT_FALSE(echoState().EchoPort.IsOpen());
  SerialPort modbus;
  EXPECT_TRUE(modbus.Open("COM1", 9600, 8, 0, 0));
  modbus.Close();

  // The program ends without saving; the next start recovers the column.
  reportsState().Reset();
  reportsState().clock = [this] { return now; };
  now = now.addSecs(60);
  RecoverMonitorJournal();
  SavesDone();
  ASSERT_EQ(Workbooks(), QStringList{"MONITOR_20190611 18_01_30.xlsx"});
  ExpectCells(ReadWorkbook(ExportFolder() + Workbooks()[0]), Expected({logged}));
  EXPECT_FALSE(QFileInfo::exists(MonitorJournalPath()));
  EXPECT_TRUE(LogLines().contains("Monitor log of an earlier run saved: " + ExportFolder() + Workbooks()[0]));
}

// The operator's "Monitor" button, as the window wires it.
class MonitorButtonTest : public MonitorLogTest {
 protected:
  void SetUp() override {
    MonitorLogTest::SetUp();
    SetButtonCaption(kMonitorButton, "Monitor");
  }
  // "Monitor" on, and its first tick over.
  void StartAndTickOnce() {
    const int16_t before = reportsState().monitor_column;
    ClickButton(kMonitorButton);
    ASSERT_EQ(ButtonCaption(kMonitorButton), ".....");
    ASSERT_TRUE(QTest::qWaitFor([&] { return reportsState().monitor_column == before + 1; }, 10000));
  }
};

TEST_F(MonitorButtonTest, SwitchingOffSavesAndStopsAtOnceAndGetAdcRightAfterReads) {
  SetChoiceIndex(19, 4);  // "60 min"
  StartAndTickOnce();
  ASSERT_EQ(form->Timer5.interval(), 3600000);
  ClickButton(kMonitorButton);
  SavesDone();
  EXPECT_EQ(ButtonCaption(kMonitorButton), "Monitor");
  EXPECT_FALSE(form->Timer5.isActive()) << "a last tick is still to come";
  EXPECT_FALSE(echoState().EchoPort.IsOpen());
  EXPECT_EQ(Workbooks(), QStringList{"MONITOR_20190611 18_00_00.xlsx"});

  SetEchoWindow(0, "100", "4000");
  GetAdc(*form, 0);
  EXPECT_TRUE(messages->messages.empty());
  EXPECT_EQ(SeriesPoints(0).size(), 4000);
  EXPECT_EQ(EchoButtonsEnabled(), kAllEnabled);
}

TEST_F(MonitorButtonTest, EachStartTicksFirstAfterASecondOnItsOwnDay) {
  SetChoiceIndex(19, 4);  // "60 min"
  StartAndTickOnce();
  ClickButton(kMonitorButton);
  SavesDone();
  ASSERT_EQ(Workbooks().size(), 1);

  now = QDateTime(QDate(2019, 6, 12), QTime(9, 0, 0));  // the next morning
  ClickButton(kMonitorButton);
  EXPECT_EQ(form->Timer5.interval(), 1000);
  EXPECT_TRUE(form->Timer5.isActive());
  ASSERT_TRUE(QTest::qWaitFor([] { return reportsState().monitor_column == 1; }, 10000));
  SavesDone();
  EXPECT_EQ(Workbooks().size(), 1) << "the first tick saved a workbook";
  ClickButton(kMonitorButton);
  SavesDone();
  EXPECT_EQ(Workbooks(), (QStringList{"MONITOR_20190611 18_00_00.xlsx", "MONITOR_20190612 09_00_00.xlsx"}));
  EXPECT_TRUE(messages->messages.empty());
}

}  // namespace
}  // namespace tavro::test
