#include "reports/qc_report.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <array>
#include <filesystem>

#include "connection/control/link_objects.h"
#include "connection/control/transmitter_io.h"
#include "link/message_box.h"
#include "link/register_map.h"
#include "reports/office_workbook.h"
#include "reports/report_file.h"
#include "reports/report_layout.h"
#include "reports/report_names.h"
#include "reports/reports_state.h"
#include "reports/xlsx_workbook.h"
#include "widgets/main_window_handles.h"
#include "widgets/skin.h"
#include "widgets/window_controls.h"

namespace tavro {
namespace {

constexpr int kWorkOrderField = 74;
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

// The engine is gone: the rest of the report goes only to the cells kept
// for the fallback, without a round trip or a log line per cell.
void LoseReport(const QString& why) {
  ReportsState& state = reportsState();
  state.qcReport.book.reset();
  state.qcReportLost = why;
  LogLine(QStringLiteral("Report engine lost: ") + why + QStringLiteral("; the report's cells go to a fallback file"));
}

// Sets a cell of the report and keeps it for a fallback save. A cell the
// engine refuses is logged; it is still in the fallback.
void SetReportCell(int row, int column, const CellValue& value) {
  ReportsState& state = reportsState();
  state.qcCells.push_back({state.qcSheet, row, column, value});
  if (!state.qcReport.book) return;
  try {
    state.qcReport.book->SetCell(row, column, value);
  } catch (const WorkbookLost& error) {
    LoseReport(QString::fromStdString(error.what()));
  } catch (const WorkbookError& error) {
    LogLine(QStringLiteral("Report cell (%1, %2) not written: %3").arg(row).arg(column).arg(error.what()));
  }
}

// Ends an engine without letting its failure through; the workbook goes.
void QuitQuietly(std::unique_ptr<Workbook> book) {
  if (!book) return;
  try {
    book->Quit();
  } catch (const WorkbookError&) {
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

// The cells as an .xlsx beside `path`, else beside the program, else in
// the user's data folder: folders that outlive a restart, where the
// operator finds the reports. The path written, empty when nothing could
// be written.
QString SaveFallback(const QString& path) {
  XlsxWorkbook fallback(2);
  for (const WrittenCell& cell : reportsState().qcCells) {
    fallback.SelectSheet(cell.sheet);
    fallback.SetCell(cell.row, cell.column, cell.value);
  }
  const QFileInfo intended(path);
  const QString name = intended.completeBaseName() + QStringLiteral(".xlsx");
  const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  for (const QString& folder : {intended.absolutePath(), exe_dir(), dataFolder}) {
    if (folder.isEmpty() || !QDir().mkpath(folder)) continue;
    const QString target = QDir(folder).filePath(name);
    try {
      // Written whole under a hidden name, then named without replacing.
      const std::string partial = PartialNameFor(target.toStdString());
      fallback.SaveAs(partial);
      return QString::fromStdString(PlaceWithoutReplacing(partial, target.toStdString()));
    } catch (const WorkbookError&) {
    }
  }
  return {};
}

// The rows beyond the template's five, ruled and printed.
void PreparePointRows(Workbook& book, int points) {
  if (points <= kTemplatePointRows) return;
  book.RuleCells(ExtraPointRows(points));
  book.SetPrintArea(ReportPrintArea(points));
}

}  // namespace

bool OpenReportTemplate(int points) {
  ReportsState& state = reportsState();
  if (state.qcReport.excel_open()) {
    LogLine(QStringLiteral("The stopped test's report is not saved: the new test starts from the template"));
    QuitQuietly(std::move(state.qcReport.book));
  }
  state.qcCells.clear();
  state.qcReportLost.clear();
  state.qcSheet = 1;
  const QString path = exe_dir() + kReportTemplate;
  if (!QFileInfo::exists(path)) {
    LogLine(QStringLiteral("Report template not found: ") + path);
    ShowMessage("Excel open Fail!!");
    return false;
  }
  std::unique_ptr<Workbook> book;
  try {
    book = OpenTemplate(path.toStdString());
    // The parameters go on the second sheet: a template without one would
    // have them written over the first.
    book->SelectSheet(2);
    book->SelectSheet(1);
    PreparePointRows(*book, points);
    state.qcReport.book = std::move(book);
  } catch (const WorkbookError& error) {
    // A failed open leaves the slot empty, not marked open for the next
    // test to trip on.
    QuitQuietly(std::move(book));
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
  SetReportCell(ReportPointRow(k), 2, static_cast<double>(target));
  SetReportCell(ReportPointRow(k), 3, static_cast<double>(current));
}

void FinishReport() {
  ReportsState& state = reportsState();
  state.qcSheet = 2;
  if (state.qcReport.book) {
    try {
      state.qcReport.book->SelectSheet(2);
    } catch (const WorkbookError& error) {
      // The parameters must not land on the first sheet: the report goes
      // to the fallback whole.
      QuitQuietly(std::move(state.qcReport.book));
      LoseReport(QStringLiteral("sheet 2 not selected: ") + QString::fromStdString(error.what()));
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
  if (!state.qcReport.excel_open() && state.qcReportLost.isEmpty()) return;
  std::unique_ptr<Workbook> book = std::move(state.qcReport.book);
  QString failure = state.qcReportLost;
  if (book) {
    const std::string partial = PartialNameFor(path.toStdString());
    try {
      // A finished report must not be lost to a missing folder.
      if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        throw WorkbookError("cannot create the folder " + QFileInfo(path).absolutePath().toStdString());
      }
      book->SaveAs(partial);
      const std::string saved = PlaceWithoutReplacing(partial, path.toStdString());
      LogLine(QStringLiteral("Report saved: ") + QString::fromStdString(saved));
    } catch (const WorkbookError& error) {
      failure = QString::fromStdString(error.what());
      std::error_code ignored;
      std::filesystem::remove(partial, ignored);
    }
    // The report is on disk (or not) whatever the office does at its end.
    QuitQuietly(std::move(book));
  }
  if (!failure.isEmpty()) {
    // The measurements are safe before the box waits for the operator.
    LogLine(QStringLiteral("Report not saved as %1: %2").arg(path, failure));
    const QString fallback = SaveFallback(path);
    LogLine(fallback.isEmpty() ? QStringLiteral("Report cells could not be saved anywhere")
                               : QStringLiteral("Report cells saved in ") + fallback);
    ShowMessage("關閉EXECL錯誤");
  }
  state.qcCells.clear();
  state.qcReportLost.clear();
}

}  // namespace tavro
