#include "reports/qc_report.h"

#include <QDir>
#include <QFileInfo>
#include <array>

#include "connection/control/link_objects.h"
#include "connection/control/transmitter_io.h"
#include "link/message_box.h"
#include "link/register_map.h"
#include "reports/office_workbook.h"
#include "reports/report_names.h"
#include "reports/reports_state.h"
#include "reports/xlsx_workbook.h"
#include "widgets/main_window_handles.h"
#include "widgets/skin.h"
#include "widgets/window_controls.h"

namespace tavro {
namespace {

constexpr int kWorkOrderField = 74;
constexpr int kFirstPointRow = 21;
constexpr int kTableEntries = 20;
constexpr int kTableColumns = 6;
constexpr int kFirstTableRow = 26;

struct FieldCell {
  int field;
  int row;
  int column;
};

constexpr std::array<FieldCell, 8> kHeaderCells{{
    {70, 3, 3},   // product name
    {75, 4, 3},   // customer name
    {73, 5, 3},   // product model
    {71, 3, 6},   // inspection quantity
    {72, 3, 8},   // inspection date
    {74, 4, 6},   // work order
    {54, 12, 4},  // probe length
    {66, 26, 3},  // tolerance
}};

// Sets a cell of the report and keeps it for a fallback save. A cell the
// engine refuses is logged; it is still in the fallback.
void SetReportCell(int row, int column, const CellValue& value) {
  ReportsState& state = reportsState();
  state.qcCells.push_back({state.qcSheet, row, column, value});
  if (!state.qcReport.book) return;
  try {
    state.qcReport.book->SetCell(row, column, value);
  } catch (const WorkbookError& error) {
    LogLine(QStringLiteral("Report cell (%1, %2) not written: %3").arg(row).arg(column).arg(error.what()));
  }
}

void SetTextCell(int row, int column, const QString& text) { SetReportCell(row, column, text.toStdString()); }

void SetFieldCell(int field, int row, int column) {
  const QString text = FieldText(field);
  if (!text.isEmpty()) SetTextCell(row, column, text);
}

std::unique_ptr<Workbook> OpenTemplate(const std::string& path) {
  ReportsState& state = reportsState();
  return state.openTemplate ? state.openTemplate(path) : OpenOfficeTemplate(path);
}

// The cells as an .xlsx beside `path`, or in the temporary folder when
// that fails too; the path written, empty when nothing could be written.
QString SaveFallback(const QString& path) {
  XlsxWorkbook fallback(2);
  for (const WrittenCell& cell : reportsState().qcCells) {
    fallback.SelectSheet(cell.sheet);
    fallback.SetCell(cell.row, cell.column, cell.value);
  }
  const QFileInfo intended(path);
  const QString name = intended.completeBaseName() + QStringLiteral(".xlsx");
  for (const QString& folder : {intended.absolutePath(), QDir::tempPath()}) {
    try {
      return QString::fromStdString(fallback.SaveAs((folder + '/' + name).toStdString()));
    } catch (const WorkbookError&) {
    }
  }
  return {};
}

}  // namespace

bool OpenReportTemplate() {
  ReportsState& state = reportsState();
  if (state.qcReport.excel_open()) return true;
  const QString path = exe_dir() + kReportTemplate;
  if (!QFileInfo::exists(path)) {
    LogLine(QStringLiteral("Report template not found: ") + path);
    ShowMessage("Excel open Fail!!");
    return false;
  }
  try {
    std::unique_ptr<Workbook> book = OpenTemplate(path.toStdString());
    book->SelectSheet(1);
    state.qcReport.book = std::move(book);
    state.qcSheet = 1;
    state.qcCells.clear();
  } catch (const WorkbookError& error) {
    // A failed open leaves the slot empty, not marked open for the next
    // test to trip on.
    LogLine(QStringLiteral("Report template not opened: ") + QString::fromStdString(error.what()));
    ShowMessage("Excel open Fail!!");
    return false;
  }
  return true;
}

void WriteReportHeader() {
  for (const FieldCell& cell : kHeaderCells) SetFieldCell(cell.field, cell.row, cell.column);
}

void WriteReportPoint(int k, int32_t target, float current) {
  SetReportCell(kFirstPointRow + k, 2, static_cast<double>(target));
  SetReportCell(kFirstPointRow + k, 3, static_cast<double>(current));
}

void FinishReport() {
  ReportsState& state = reportsState();
  state.qcSheet = 2;
  if (state.qcReport.book) {
    try {
      state.qcReport.book->SelectSheet(2);
    } catch (const WorkbookError& error) {
      LogLine(QStringLiteral("Report sheet 2 not selected: ") + QString::fromStdString(error.what()));
    }
  }
  WriteParameterSheet();
  SaveReport();
}

void WriteParameterSheet() {
  SetFieldCell(26, 5, 5);  // firmware version
  for (int field = 32; field <= 46; ++field) SetFieldCell(field, 6 + field - 32, 5);
  for (int field = 47; field <= 50; ++field) SetFieldCell(field, 5 + field - 47, 11);
  SetFieldCell(51, 21, 5);
  SetFieldCell(52, 22, 5);
  // A choice with nothing selected leaves its cell empty.
  for (int choice = 0; choice <= 13; ++choice) {
    const QString text = ChoiceText(choice);
    if (!text.isEmpty()) SetTextCell(9 + choice, 11, text);
  }
  std::array<uint16_t, kTableEntries> raw{};
  std::array<uint16_t, kTableEntries> distance{};
  if (!transmitterLink().IsOpen() || !ReadTable(reg::calPeakCount, raw.data()) ||
      !ReadTable(reg::calDistance, distance.data())) {
    // Stale reply bytes must not pass for the unit's table.
    LogLine(QStringLiteral("Calibration table not read; its cells stay empty"));
    return;
  }
  for (int i = 0; i < kTableEntries; ++i) {
    SetTextCell(kFirstTableRow + i / kTableColumns, 3 + 2 * (i % kTableColumns),
                QStringLiteral("%1,%2").arg(raw[i]).arg(distance[i]));
  }
}

void SaveReport() {
  ReportsState& state = reportsState();
  const QString path = ReportPath(exe_dir(), FieldText(kWorkOrderField), state.Now());
  if (!state.qcReport.excel_open()) return;
  std::unique_ptr<Workbook> book = std::move(state.qcReport.book);
  try {
    // A finished report must not be lost to a missing folder.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
      throw WorkbookError("cannot create the folder " + QFileInfo(path).absolutePath().toStdString());
    }
    const std::string saved = book->SaveAs(path.toStdString());
    book->Quit();
    LogLine(QStringLiteral("Report saved: ") + QString::fromStdString(saved));
  } catch (const WorkbookError& error) {
    if (book) {
      try {
        book->Quit();
      } catch (const WorkbookError&) {
      }
    }
    // The measurements are safe before the box waits for the operator.
    LogLine(QStringLiteral("Report not saved as %1: %2").arg(path, QString::fromStdString(error.what())));
    const QString fallback = SaveFallback(path);
    LogLine(fallback.isEmpty() ? QStringLiteral("Report cells could not be saved anywhere")
                               : QStringLiteral("Report cells saved in ") + fallback);
    ShowMessage("關閉EXECL錯誤");
  }
  state.qcCells.clear();
}

}  // namespace tavro
