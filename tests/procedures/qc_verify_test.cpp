// The QC verify test against the simulated table, transmitter and meter, in
// the real window offscreen. The report goes to a recording workbook here
// (what the office engine would be asked to write); the report through the
// real engine, read back from its .xls, is in tests/reports.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "connection/control/link_objects.h"
#include "link/register_map.h"
#include "link/wait.h"
#include "procedures/procedure_state.h"
#include "procedures/qc_plan.h"
#include "reports/export_workbooks.h"
#include "reports/reports_state.h"
#include "tests/procedures/qc_fixture.h"
#include "widgets/main_window_handles.h"
#include "widgets/skin.h"
#include "widgets/window_controls.h"

namespace tavro::test {
namespace {

// What the report was asked to hold and where it was saved. Each open is a
// fresh copy of the template: the cells start empty.
struct ReportRecord {
  std::map<std::tuple<int, int, int>, CellValue> cells;
  std::vector<std::string> savedAs;
  std::vector<CellRange> ruled;
  std::vector<CellRange> printAreas;
  int opens = 0;
  int sheets = 2;       // the template's sheets
  bool quit = false;
  bool failSave = false;  // the save writes part of the file and fails
  int loseAfterCells = -1;  // the engine dies after this many cells (-1: never)
  int cellCalls = 0;
  // Cells of the first sheet that the engine refuses, by row and column.
  std::set<std::pair<int, int>> refusedCells;
  // Each cell write lets the events run, as the office engine's waits do.
  std::function<void()> duringCell;
};

class RecordingWorkbook : public Workbook {
 public:
  explicit RecordingWorkbook(std::shared_ptr<ReportRecord> record) : record_(std::move(record)) {}
  void SelectSheet(int sheet) override {
    Alive();
    if (sheet < 1 || sheet > record_->sheets) throw WorkbookError("no such sheet");
    sheet_ = sheet;
  }
  void SetCell(int row, int column, const CellValue& value) override {
    ++record_->cellCalls;
    Alive();
    if (record_->loseAfterCells >= 0 && record_->cellCalls > record_->loseAfterCells) {
      lost_ = true;
      Alive();
    }
    if (record_->duringCell) record_->duringCell();
    if (sheet_ == 1 && record_->refusedCells.count({row, column}) != 0) throw WorkbookError("the cell is protected");
    record_->cells[{sheet_, row, column}] = value;
  }
  void RuleCells(const CellRange& range) override { record_->ruled.push_back(range); }
  void SetPrintArea(const CellRange& range) override { record_->printAreas.push_back(range); }
  std::string SaveAs(const std::string& path) override {
    Alive();
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) throw WorkbookError("cannot write " + path);
    if (record_->failSave) {
      file.write("half a workbook");
      throw WorkbookError("the disk is full");
    }
    file.write("a workbook");
    record_->savedAs.push_back(path);
    return path;
  }
  void Quit() override { record_->quit = true; }

 private:
  void Alive() const {
    if (lost_) throw WorkbookLost("the office bridge was killed without an answer");
  }
  std::shared_ptr<ReportRecord> record_;
  int sheet_ = 1;
  bool lost_ = false;
};

// The QC bench with the report recorded.
class QcVerifyTest : public QcBenchTest {
 protected:
  void SetUp() override {
    QcBenchTest::SetUp();
    reportsState().openTemplate = [this](const std::string&) {
      ++report->opens;
      report->cells.clear();
      return std::make_unique<RecordingWorkbook>(report);
    };
  }
  CellValue Cell(int sheet, int row, int column) const {
    const auto it = report->cells.find({sheet, row, column});
    return it == report->cells.end() ? CellValue(std::string("<none>")) : it->second;
  }
  // The saved report under its final name, the hidden name it was written
  // under gone.
  std::string SavedReport(const QString& name = "A123-20190611 18_00_00.xls") const {
    const std::string path = (ReportFolder() + name).toStdString();
    EXPECT_EQ(report->savedAs, std::vector<std::string>{(ReportFolder() + "." + name + ".saving").toStdString()});
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(path))) << path;
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(report->savedAs.front())));
    return path;
  }

  std::shared_ptr<ReportRecord> report = std::make_shared<ReportRecord>();
};

TEST(QcPlan, TestDistances) {
  const struct {
    int32_t start, end, interval;
    std::vector<int32_t> targets;
  } cases[] = {
      {1000, 5000, 1000, {1000, 2000, 3000, 4000, 5000}},
      {1000, 5000, 1500, {1000, 2500, 4000}},
      {500, 5500, 0, {500, 1700, 2900, 4100, 5500}},
      {1000, 1399, 0, {1000, 1000, 1000, 1000, 1399}},  // a quarter below 100: step 0
      {5500, 500, 0, {}},                                // End below Start
      {5000, 1000, 1000, {}},
      {1000, 1000, 250, {1000}},
      {0, 3, -1, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QcTargets(c.start, c.end, c.interval), c.targets) << c.start << " " << c.end << " " << c.interval;
  }
}

TEST(QcPlan, CurrentToDistanceAndTolerance) {
  EXPECT_DOUBLE_EQ(CurrentToDistance(4.0f, 6000, 200), 6000);
  EXPECT_DOUBLE_EQ(CurrentToDistance(20.0f, 6000, 200), 200);
  EXPECT_DOUBLE_EQ(CurrentToDistance(12.0f, 6000, 200), 3100);
  // No reading (0 mA) stands for a distance beyond Min Level.
  EXPECT_DOUBLE_EQ(CurrentToDistance(0.0f, 6000, 200), 6000 + 4 * 5800 / 16.0);
  EXPECT_TRUE(QcPointPasses(5.0, 5.0));
  EXPECT_TRUE(QcPointPasses(-5.0, 5.0));
  EXPECT_FALSE(QcPointPasses(5.01, 5.0));
  EXPECT_FALSE(QcPointPasses(-5.01, 5.0));
  EXPECT_TRUE(QcPointPasses(0.0, 0.0));  // an empty Tolerance
  EXPECT_FALSE(QcPointPasses(0.001, 0.0));
}

TEST_F(QcVerifyTest, FivePointPlanPassesAndFillsTheReport) {
  Plan("500", "5500", "0");
  SetChoiceIndex(0, 1);
  SetChoiceIndex(5, -1);  // a parameter choice without a selection
  ClickButton(10);
  EXPECT_EQ(Moves(), (QStringList{"Move to 500mm", "Move to 1700mm", "Move to 2900mm", "Move to 4100mm",
                                  "Move to 5500mm"}));
  EXPECT_EQ(FieldText(69), "PASS");
  EXPECT_EQ(ButtonCaption(10), "Verify");
  EXPECT_FALSE(procedureState().meter_port.IsOpen());
  EXPECT_TRUE(messages->messages.empty()) << messages->messages.front();
  const QStringList lines = LogLines();
  ASSERT_TRUE(lines.contains("=======QC Verify Test!!======="));
  EXPECT_TRUE(lines.contains("誤差範圍(mm):==>>+/- 5"));
  const QStringList points = lines.filter(QRegularExpression("^ 量測電流:.* 量測距離:.*  誤差\\(mm\\):"));
  ASSERT_EQ(points.size(), 5);

  // The file: VERIFY_EXCEL made, the work order and the stamp in its name.
  const std::string path = SavedReport();
  EXPECT_TRUE(report->quit);
  EXPECT_TRUE(report->ruled.empty());  // five points: the template's rows
  EXPECT_TRUE(report->printAreas.empty());
  EXPECT_TRUE(lines.contains("Report saved: " + QString::fromStdString(path)));
  EXPECT_FALSE(reportsState().qcReport.excel_open());

  // First sheet: the heading fields, the points as the log shows them.
  EXPECT_EQ(Cell(1, 3, 3), CellValue(std::string("TDR-200")));
  EXPECT_EQ(Cell(1, 4, 3), CellValue(std::string("客戶甲")));
  EXPECT_EQ(Cell(1, 4, 6), CellValue(std::string("A123")));
  EXPECT_EQ(Cell(1, 26, 3), CellValue(std::string("5.000")));
  EXPECT_EQ(report->cells.count({1, 5, 3}), 0u);  // an empty field writes nothing
  const double targets[] = {500, 1700, 2900, 4100, 5500};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(Cell(1, 21 + k, 2), CellValue(targets[k]));
    const double current = std::get<double>(Cell(1, 21 + k, 3));
    EXPECT_TRUE(points[k].startsWith(QString(" 量測電流:%1 ").arg(current, 0, 'g', 15))) << points[k].toStdString();
    EXPECT_NEAR(CurrentToDistance(static_cast<float>(current), 6000, 200), targets[k], 5.0);
  }
  // Second sheet: fields, choices (the unselected one left empty) and the
  // calibration table as the transmitter holds it.
  EXPECT_EQ(Cell(2, 7, 5), CellValue(FieldText(33).toStdString()));
  EXPECT_EQ(Cell(2, 9, 11), CellValue(ChoiceText(0).toStdString()));
  EXPECT_EQ(report->cells.count({2, 14, 11}), 0u);
  const RegisterImage image = bench->transmitter().Registers();
  for (int i = 0; i < 20; ++i) {
    const std::string entry = std::to_string(image.calPeakCount[i]) + "," + std::to_string(image.calDistance[i]);
    EXPECT_EQ(Cell(2, 26 + i / 6, 3 + 2 * (i % 6)), CellValue(entry)) << i;
  }
}

// A unit off by 20 mm fails every point and still gets its report.
TEST_F(QcVerifyTest, AFailingUnitIsSavedWithFail) {
  bench->transmitter().Edit([](RegisterImage& r) { r.distanceOffset[0] = r.distanceOffset[1] = 20; });
  Plan("1000", "5000", "1500");
  ClickButton(10);
  EXPECT_EQ(Moves(), (QStringList{"Move to 1000mm", "Move to 2500mm", "Move to 4000mm"}));
  EXPECT_EQ(FieldText(69), "FAIL");
  EXPECT_EQ(report->savedAs.size(), 1u);
  EXPECT_FALSE(LogHas("=======測試結束!!======="));
}

// Nothing measured has shown nothing to pass.
TEST_F(QcVerifyTest, APlanWithoutPointsFails) {
  Plan("5500", "500", "0");
  ClickButton(10);
  EXPECT_TRUE(Moves().isEmpty());
  EXPECT_EQ(FieldText(69), "FAIL");
  EXPECT_EQ(report->savedAs.size(), 1u);
}

TEST_F(QcVerifyTest, RefusalsBeforeAnythingMoves) {
  transmitterLink().Close();
  ClickButton(10);
  bench->Unplug(sim::Device::kMeter);
  OpenTransmitterLink();
  ClickButton(10);
  EXPECT_EQ(messages->messages,
            (std::vector<std::string>{"Device is Pulse Calibratin!\n", "Open Fails!", "HP meter can't open!\n"}));
  EXPECT_EQ(ButtonCaption(10), "Verify");
  EXPECT_EQ(report->opens, 0);
}

// A plan field that is not a number: the conversion's message, nothing
// moved, the button and the meter back as before.
TEST_F(QcVerifyTest, AFieldThatIsNotANumberStopsBeforeMoving) {
  Plan("1000", "5000", "1o00");
  ClickButton(10);
  EXPECT_EQ(messages->messages, std::vector<std::string>{"'1o00' is not a valid integer value"});
  EXPECT_TRUE(Moves().isEmpty());
  EXPECT_EQ(ButtonCaption(10), "Verify");
  EXPECT_FALSE(procedureState().meter_port.IsOpen());
  EXPECT_EQ(report->opens, 0);
}

// Without the template file the test shows its message and measures
// nothing; the engine is not even started.
TEST_F(QcVerifyTest, AMissingTemplateMeasuresNothing) {
  QTemporaryDir withoutTemplate;
  SetExeDir(withoutTemplate.path() + "/");
  Plan("1000", "2000", "1000");
  ClickButton(10);
  SetExeDir(exeDir->path());
  EXPECT_EQ(messages->messages, std::vector<std::string>{"Excel open Fail!!"});
  EXPECT_TRUE(Moves().isEmpty());
  EXPECT_TRUE(LogHasPrefix("Report template not found: "));
  EXPECT_EQ(report->opens, 0);
  EXPECT_EQ(ButtonCaption(10), "Verify");
}

// An engine that cannot open the template: the message once, nothing
// measured, and the slot not left marked open for the next test.
TEST_F(QcVerifyTest, AFailedOpenMeasuresNothingAndClearsTheSlot) {
  Plan("1000", "2000", "1000");
  auto working = reportsState().openTemplate;
  reportsState().openTemplate = [](const std::string&) -> std::unique_ptr<Workbook> {
    throw WorkbookError("soffice not found");
  };
  ClickButton(10);
  EXPECT_EQ(messages->messages, std::vector<std::string>{"Excel open Fail!!"});
  EXPECT_TRUE(Moves().isEmpty());
  EXPECT_TRUE(LogHas("Report template not opened: soffice not found"));
  EXPECT_TRUE(LogHas("=======測試結束!!======="));
  EXPECT_FALSE(reportsState().qcReport.excel_open());
  EXPECT_FALSE(procedureState().meter_port.IsOpen());
  EXPECT_EQ(ButtonCaption(10), "Verify");

  messages->messages.clear();
  reportsState().openTemplate = working;
  ClickButton(10);
  EXPECT_TRUE(messages->messages.empty());
  EXPECT_EQ(report->savedAs.size(), 1u);
}

// A second click stops the test before its next point; its report is
// left unsaved, and the next test starts from a clean template: none of the
// stopped run's rows (perhaps another unit's) and none of its heading
// cells that are empty now.
TEST_F(QcVerifyTest, StopClickEndsWithRunStopAndTheNextReportStartsClean) {
  Plan("1000", "5000", "1000");
  script.When("third point reached", [this] { return Moves().size() == 3; }, [] { ClickButton(10); });
  script.Start();
  ClickButton(10);
  EXPECT_TRUE(script.Pending().empty());
  EXPECT_TRUE(LogHas("Run Stop"));
  EXPECT_TRUE(LogHas("=======測試結束!!======="));
  EXPECT_EQ(Moves().size(), 3);
  EXPECT_EQ(ButtonCaption(10), "Verify");
  EXPECT_FALSE(procedureState().meter_port.IsOpen());
  EXPECT_TRUE(report->savedAs.empty());
  EXPECT_EQ(Cell(1, 23, 2), CellValue(3000.0));

  ClearLog();
  SetFieldText(75, "");
  Plan("1000", "2000", "1000");
  ClickButton(10);
  EXPECT_EQ(report->opens, 2);
  SavedReport();
  EXPECT_EQ(Moves().size(), 2);
  EXPECT_EQ(Cell(1, 21, 2), CellValue(1000.0));
  EXPECT_EQ(Cell(1, 22, 2), CellValue(2000.0));
  EXPECT_EQ(report->cells.count({1, 23, 2}), 0u);
  EXPECT_EQ(report->cells.count({1, 23, 3}), 0u);
  EXPECT_EQ(report->cells.count({1, 4, 3}), 0u);  // the customer, emptied
}

// Nine points: the five rows of the template, then four below the
// tolerance, ruled and printed; the tolerance keeps its cell.
TEST_F(QcVerifyTest, ALongPlanKeepsTheToleranceAndPrintsEveryPoint) {
  SetFieldText(68, "0");
  Plan("1000", "5000", "500");
  ClickButton(10);
  ASSERT_EQ(Moves().size(), 9);
  SavedReport();
  EXPECT_EQ(Cell(1, 26, 3), CellValue(std::string("5.000")));
  const int rows[] = {21, 22, 23, 24, 25, 27, 28, 29, 30};
  for (int k = 0; k < 9; ++k) EXPECT_EQ(Cell(1, rows[k], 2), CellValue(1000.0 + 500 * k)) << k;
  EXPECT_EQ(report->cells.count({1, 26, 2}), 0u);
  ASSERT_EQ(report->ruled.size(), 1u);
  EXPECT_EQ(report->ruled[0].firstRow, 27);
  EXPECT_EQ(report->ruled[0].lastRow, 30);
  ASSERT_EQ(report->printAreas.size(), 1u);
  EXPECT_EQ(report->printAreas[0].lastRow, 30);
}

// A template without the second sheet: the message before anything
// moves, never the parameters written over the first sheet.
TEST_F(QcVerifyTest, ATemplateWithoutItsSecondSheetMeasuresNothing) {
  report->sheets = 1;
  Plan("1000", "2000", "1000");
  ClickButton(10);
  EXPECT_EQ(messages->messages, std::vector<std::string>{"Excel open Fail!!"});
  EXPECT_TRUE(Moves().isEmpty());
  EXPECT_TRUE(report->savedAs.empty());
  EXPECT_FALSE(reportsState().qcReport.excel_open());
  EXPECT_EQ(ButtonCaption(10), "Verify");
  EXPECT_FALSE(procedureState().meter_port.IsOpen());
}

// A stop click and then "Verify" while a cell is being written (the
// office's waits run events): the running test stops, and no second test
// starts inside it on the same workbook.
TEST_F(QcVerifyTest, AClickDuringAReportWriteStartsNoTestInsideIt) {
  Plan("1000", "3000", "1000");
  bool clicked = false;
  report->duringCell = [&] {
    if (clicked || Moves().size() != 1) return;  // the first point is being written
    clicked = true;
    ClickButton(10);  // stop
    ClickButton(10);  // and start again at once
  };
  ClickButton(10);
  EXPECT_TRUE(clicked);
  EXPECT_EQ(report->opens, 1);
  EXPECT_EQ(LogLines().filter("=======QC Verify Test!!=======").size(), 1);
  EXPECT_TRUE(LogHas("The stopped run is still ending: press Verify again once it has ended"));
  EXPECT_TRUE(LogHas("Run Stop"));
  EXPECT_EQ(ButtonCaption(10), "Verify");
  EXPECT_FALSE(procedureState().meter_port.IsOpen());
  // Once it has ended, the button starts a test again.
  report->duringCell = nullptr;
  ClickButton(10);
  EXPECT_EQ(report->opens, 2);
  EXPECT_EQ(report->savedAs.size(), 1u);
}

// The office dies in the middle of the test: one line in the log, the
// test goes on, and the measurements land in the fallback with one message.
TEST_F(QcVerifyTest, AnEngineLostMidTestGoesToTheFallbackOnce) {
  report->loseAfterCells = 9;  // the heading and half a point
  Plan("1000", "3000", "1000");
  ClickButton(10);
  EXPECT_EQ(Moves().size(), 3);
  EXPECT_EQ(messages->messages, std::vector<std::string>{"關閉EXECL錯誤"});
  EXPECT_EQ(LogLines().filter("Report engine lost").size(), 1);
  EXPECT_EQ(LogLines().filter("not written").size(), 0);
  EXPECT_EQ(report->cellCalls, 10);  // no round trip after the loss
  const QString fallback = ReportFolder() + "A123-20190611 18_00_00.xlsx";
  EXPECT_TRUE(QFileInfo::exists(fallback));
  EXPECT_TRUE(LogHas("Report cells saved in " + fallback));
  EXPECT_EQ(FieldText(69), "PASS");
  EXPECT_FALSE(reportsState().qcReport.excel_open());
}

// The meter falls silent after the first point: each later reading is 0 mA,
// which stands for a distance beyond Min Level and fails; the test still
// runs to its last point and its report is saved with those readings.
TEST_F(QcVerifyTest, AMeterSilentMidTestFailsTheRestAndTheReportIsStillSaved) {
  Plan("1000", "3000", "1000");
  script.When("second point reached: the meter falls silent", [this] { return Moves().size() == 2; },
              [this] { bench->SetFaults(sim::Device::kMeter, {.silent = true}); });
  script.Start();
  ClickButton(10);
  EXPECT_TRUE(script.Pending().empty());
  EXPECT_EQ(Moves(), (QStringList{"Move to 1000mm", "Move to 2000mm", "Move to 3000mm"}));
  const QStringList points = LogLines().filter(QRegularExpression("^ 量測電流:"));
  ASSERT_EQ(points.size(), 3);
  EXPECT_FALSE(points[0].startsWith(" 量測電流:0 ")) << points[0].toStdString();
  // 6000 + 4 x (6000 - 200) / 16 mm
  EXPECT_EQ(points[1], " 量測電流:0 量測距離:7450  誤差(mm):5450");
  EXPECT_EQ(points[2], " 量測電流:0 量測距離:7450  誤差(mm):4450");
  EXPECT_EQ(FieldText(69), "FAIL");
  SavedReport();
  EXPECT_NEAR(std::get<double>(Cell(1, 21, 3)), 20 - 16 * (1000 - 200) / 5800.0, 0.05);
  for (int row : {22, 23}) EXPECT_EQ(Cell(1, row, 3), CellValue(0.0)) << row;
  EXPECT_EQ(Cell(1, 23, 2), CellValue(3000.0));
  EXPECT_EQ(ButtonCaption(10), "Verify");
  EXPECT_FALSE(procedureState().meter_port.IsOpen());
  EXPECT_TRUE(messages->messages.empty());
}

// A cell the office refuses while it still answers: the log names the
// cell once, the test runs to its last point and the report is saved with
// every other cell.
TEST_F(QcVerifyTest, ARefusedCellIsLoggedAndTheTestGoesOn) {
  report->refusedCells = {{22, 3}};  // the second point's current
  Plan("1000", "3000", "1000");
  ClickButton(10);
  EXPECT_EQ(Moves().size(), 3);
  const QRegularExpression refused("^Report cell \\(22, 3\\) not written: the cell is protected$");
  EXPECT_EQ(LogLines().filter(refused).size(), 1) << LogLines().join('\n').toStdString();
  EXPECT_EQ(FieldText(69), "PASS");
  SavedReport();
  EXPECT_EQ(Cell(1, 22, 2), CellValue(2000.0));
  EXPECT_EQ(report->cells.count({1, 22, 3}), 0u);
  EXPECT_EQ(Cell(1, 23, 2), CellValue(3000.0));
  EXPECT_NE(Cell(1, 23, 3), CellValue(std::string("<none>")));
  EXPECT_EQ(Cell(2, 7, 5), CellValue(FieldText(33).toStdString()));
  EXPECT_EQ(ButtonCaption(10), "Verify");
}

// Two tests of one work order in the same second keep both reports.
TEST_F(QcVerifyTest, ASecondReportInTheSameSecondKeepsTheFirst) {
  Plan("1000", "1000", "1000");
  ClickButton(10);
  ClickButton(10);
  EXPECT_TRUE(QFileInfo::exists(ReportFolder() + "A123-20190611 18_00_00.xls"));
  EXPECT_TRUE(QFileInfo::exists(ReportFolder() + "A123-20190611 18_00_00 (2).xls"));
  EXPECT_TRUE(LogHas("Report saved: " + ReportFolder() + "A123-20190611 18_00_00 (2).xls"));
}

// A save that fails after a completed test: the message, and the
// measurements in an .xlsx beside the intended path.
TEST_F(QcVerifyTest, AFailedSaveKeepsTheMeasurementsInAFallback) {
  report->failSave = true;
  Plan("1000", "2000", "1000");
  ClickButton(10);
  EXPECT_EQ(messages->messages, std::vector<std::string>{"關閉EXECL錯誤"});
  const QString fallback = ReportFolder() + "A123-20190611 18_00_00.xlsx";
  EXPECT_TRUE(QFileInfo::exists(fallback));
  EXPECT_TRUE(LogHas("Report cells saved in " + fallback));
  EXPECT_EQ(FieldText(69), "PASS");
  EXPECT_FALSE(reportsState().qcReport.excel_open());
  // The save cut short left nothing under the report's name, nor its
  // hidden half.
  EXPECT_FALSE(QFileInfo::exists(ReportFolder() + "A123-20190611 18_00_00.xls"));
  EXPECT_TRUE(QDir(ReportFolder()).entryList({"*.saving"}, QDir::Files | QDir::Hidden).isEmpty());
}

// No report folder can be made: the measurements go beside the program,
// where the operator looks, never to a folder cleared at boot.
TEST_F(QcVerifyTest, AFallbackWithoutAReportFolderGoesBesideTheProgram) {
  QFile blocker(exeDir->path() + "VERIFY_EXCEL");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  Plan("1000", "1000", "1000");
  ClickButton(10);
  EXPECT_EQ(messages->messages, std::vector<std::string>{"關閉EXECL錯誤"});
  const QString fallback = exeDir->path() + "A123-20190611 18_00_00.xlsx";
  EXPECT_TRUE(QFileInfo::exists(fallback));
  EXPECT_TRUE(LogHas("Report cells saved in " + fallback));
}

// The monitor log's workbook is its own: a QC test while it is open saves
// only the report, and the log keeps its columns.
TEST_F(QcVerifyTest, AQcTestDuringTheMonitorLogLeavesTheLogAlone) {
  OpenExportWorkbook(ExportKind::kMonitorLog);
  ASSERT_TRUE(reportsState().monitorJournal);
  reportsState().monitorJournal->Append({"20190611 17_59_30", 1.0f, 2.0f, {1, 2, 3}});
  Plan("1000", "1000", "1000");
  ClickButton(10);
  EXPECT_EQ(report->savedAs.size(), 1u);
  for (const auto& [key, value] : report->cells) {
    EXPECT_NE(value, CellValue(std::string("Display1")));
    EXPECT_NE(value, CellValue(std::string("20190611 17_59_30")));
  }
  EXPECT_TRUE(ExportWorkbookOpen(ExportKind::kMonitorLog));
  ASSERT_TRUE(reportsState().monitorJournal);
  EXPECT_EQ(reportsState().monitorJournal->Columns(), 1);
}

// The end of the one-button run: a completed test sets button 11 back.
TEST_F(QcVerifyTest, EndsTheOneButtonRun) {
  Plan("1000", "1000", "1000");
  SetButtonCaption(11, "Running....");
  ClickButton(10);
  EXPECT_EQ(ButtonCaption(11), "懶人按鈕");
}

}  // namespace
}  // namespace tavro::test
