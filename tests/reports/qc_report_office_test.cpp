// The QC verify test end to end: the simulated bench measures, the real
// office engine fills the real template, and the saved .xls is read back
// with xlrd: every cell the test wrote, on both sheets, and every other cell
// of the template unchanged.
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include "link/register_map.h"
#include "reports/report_layout.h"
#include "reports/report_names.h"
#include "tests/procedures/qc_fixture.h"
#include "tests/reports/office_test_support.h"
#include "tests/reports/workbook_reader.h"
#include "widgets/skin.h"
#include "widgets/window_controls.h"

namespace tavro::test {
namespace {

class QcReportOfficeTest : public QcBenchTest {
 protected:
  // What the test must have written: the heading fields, the points as
  // logged, the parameter sheet and the transmitter's table.
  WorkbookCells Written(const std::vector<int32_t>& targets) {
    WorkbookCells cells;
    const auto text = [&](int sheet, int row, int column, int field) {
      if (!FieldText(field).isEmpty()) cells[{sheet, row, column}] = FieldText(field);
    };
    const int header[][3] = {{70, 3, 3}, {75, 4, 3}, {73, 5, 3}, {71, 3, 6},
                             {72, 3, 8}, {74, 4, 6}, {54, 12, 4}, {66, 26, 3}};
    for (const auto& h : header) text(1, h[1], h[2], h[0]);
    const QStringList points = LogLines().filter(QRegularExpression("^ 量測電流:"));
    EXPECT_EQ(points.size(), static_cast<qsizetype>(targets.size()));
    for (size_t k = 0; k < targets.size() && k < static_cast<size_t>(points.size()); ++k) {
      const int row = ReportPointRow(static_cast<int>(k));
      cells[{1, row, 2}] = double(targets[k]);
      const QString current = points[k].section(':', 1).section(' ', 0, 0);
      cells[{1, row, 3}] = current.toDouble();
    }
    text(2, 5, 5, 26);
    for (int field = 32; field <= 46; ++field) text(2, 6 + field - 32, 5, field);
    for (int field = 47; field <= 50; ++field) text(2, 5 + field - 47, 11, field);
    text(2, 21, 5, 51);
    text(2, 22, 5, 52);
    for (int choice = 0; choice <= 13; ++choice) {
      if (!ChoiceText(choice).isEmpty()) cells[{2, 9 + choice, 11}] = ChoiceText(choice);
    }
    const RegisterImage image = bench->transmitter().Registers();
    for (int i = 0; i < 20; ++i) {
      cells[{2, 26 + i / 6, 3 + 2 * (i % 6)}] = QString("%1,%2").arg(image.calPeakCount[i]).arg(image.calDistance[i]);
    }
    return cells;
  }
  // The saved report against the template and the cells written.
  void ExpectReport(const QString& path, const WorkbookCells& written) {
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString() << "\n" << LogLines().join('\n').toStdString();
    WorkbookCells expected = ReadWorkbook(exe_dir() + kReportTemplate);
    ASSERT_FALSE(expected.empty());
    for (const auto& [key, value] : written) expected[key] = value;
    EXPECT_EQ(CellDifferences(ReadWorkbook(path), expected), "");
  }
};

TEST_F(QcReportOfficeTest, APassingUnitsReportHoldsEveryCell) {
  SetFieldText(26, "V1.23");
  SetFieldText(35, "3000");
  SetFieldText(72, "2019/06/11");
  SetFieldText(71, "1");
  SetChoiceIndex(0, 1);
  Plan("500", "5500", "0");
  ClickButton(10);
  EXPECT_TRUE(messages->messages.empty()) << messages->messages.front();
  EXPECT_EQ(FieldText(69), "PASS");
  const QString path = ReportFolder() + "A123-20190611 18_00_00.xls";
  EXPECT_TRUE(LogHas("Report saved: " + path));
  ExpectReport(path, Written({500, 1700, 2900, 4100, 5500}));
}

TEST_F(QcReportOfficeTest, AFailingUnitsReportIsSavedToo) {
  bench->transmitter().Edit([](RegisterImage& r) { r.distanceOffset[0] = r.distanceOffset[1] = 20; });
  Plan("1000", "5000", "1500");
  ClickButton(10);
  EXPECT_EQ(FieldText(69), "FAIL");
  ExpectReport(ReportFolder() + "A123-20190611 18_00_00.xls", Written({1000, 2500, 4000}));
}

// Twelve points: the five of the template, seven more below the tolerance,
// which keeps its cell; the rows ruled and every point on the printed page.
TEST_F(QcReportOfficeTest, ALongPlanPrintsEveryPointAndKeepsTheTolerance) {
  SetFieldText(68, "0");
  Plan("1000", "4300", "300");
  ClickButton(10);
  EXPECT_TRUE(messages->messages.empty()) << messages->messages.front();
  const QString path = ReportFolder() + "A123-20190611 18_00_00.xls";
  std::vector<int32_t> targets;
  for (int k = 0; k < 12; ++k) targets.push_back(1000 + 300 * k);
  ExpectReport(path, Written(targets));
  QString error;
  const QJsonObject readBack = ReadXls(path, &error);
  ASSERT_FALSE(readBack.isEmpty()) << error.toStdString();
  const QJsonObject sheet = readBack.value("sheets").toArray()[0].toObject();
  EXPECT_EQ(sheet.value("cells").toObject().value("C26").toArray().at(1).toString(), "5.000");
  EXPECT_EQ(sheet.value("print_area").toString(), "A1:I33");
  QStringList ruled;
  for (const QJsonValue name : sheet.value("ruled").toArray()) ruled << name.toString();
  for (int row = 21; row <= 33; ++row) {
    for (const char* column : {"B", "C"}) {
      EXPECT_TRUE(ruled.contains(column + QString::number(row))) << column << row;
    }
  }
}

// The one-button run from its button to the saved report: the distance
// calibration with its second pass, the current calibration, the QC test;
// the report read back holds what the run measured, and button 11 is back.
class OneButtonRunOfficeTest : public QcReportOfficeTest {
 protected:
  // The page starts with the transmitter's "Min Level" of 6000 mm; the
  // second pass makes the 4 mA point the probe length (3000 mm), and the QC
  // test that follows must judge by that.
  void RunTheChain() {
    SetFieldText(54, "3000");  // Probe Length
    SetFieldText(55, "300");   // Low Point: the first table position
    SetFieldText(56, "800");   // High Point
    SetFieldText(57, "500");   // Delay Time
    SetFieldText(59, "2");     // table positions 300, 550
    SetFieldText(60, "300");
    SetFieldText(61, "250");
    SetFieldText(62, "500");
    Plan("1000", "3000", "1000");
    Pick(17, 0);
    ClickButton(11);
  }
};

TEST_F(OneButtonRunOfficeTest, APassingUnitEndsWithItsReportSaved) {
  RunTheChain();
  const QStringList lines = LogLines();
  ASSERT_TRUE(lines.contains("==>current  calibration  Finish!!!!")) << lines.join('\n').toStdString();
  EXPECT_TRUE(lines.contains("Distance Calibration End!!"));
  EXPECT_TRUE(messages->messages.empty()) << messages->messages.front();
  EXPECT_EQ(FieldText(34), "3000.00");
  EXPECT_EQ(FieldText(69), "PASS") << lines.join('\n').toStdString();
  EXPECT_EQ(ButtonCaption(11), "懶人按鈕");
  ExpectReport(ReportFolder() + "A123-20190611 18_00_00.xls", Written({1000, 2000, 3000}));
}

TEST_F(OneButtonRunOfficeTest, AFailingUnitEndsWithItsReportSavedToo) {
  // 20 mm off whatever its table says.
  bench->transmitter().Edit([](RegisterImage& r) { r.distanceOffset[0] = r.distanceOffset[1] = 20; });
  RunTheChain();
  EXPECT_TRUE(LogHas("==>current  calibration  Finish!!!!"));
  EXPECT_EQ(FieldText(69), "FAIL");
  // Failed for the 20 mm, not for anything else.
  const QStringList points = LogLines().filter(QRegularExpression("^ 量測電流:"));
  ASSERT_EQ(points.size(), 3);
  for (const QString& point : points) EXPECT_NEAR(point.section("誤差(mm):", 1).toDouble(), 20.0, 3.0) << point.toStdString();
  EXPECT_EQ(ButtonCaption(11), "懶人按鈕");
  ExpectReport(ReportFolder() + "A123-20190611 18_00_00.xls", Written({1000, 2000, 3000}));
}

}  // namespace
}  // namespace tavro::test
