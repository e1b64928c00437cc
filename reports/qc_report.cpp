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
#include "records/recorder/recorder.h"
#include "reports/office_workbook.h"
#include "reports/qc_report_cells.h"
#include "reports/report_file.h"
#include "reports/report_layout.h"
#include "reports/report_names.h"
#include "reports/reports_state.h"
#include "reports/xlsx_workbook.h"
#include "widgets/main_window_handles.h"
#include "widgets/file_places.h"
#include "widgets/window_controls.h"

namespace tavro {
namespace {

constexpr int kWorkOrderField = 74;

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

// The text of a window's field or choice ("field 70", "choice 3").
QString WindowText(const QString& key) {
  const int number = key.section(QLatin1Char(' '), 1).toInt();
  return key.startsWith(QLatin1String("choice")) ? ChoiceText(number) : FieldText(number);
}

// A text cell: into the QC run's record first, then into the report.
void SetRecordedCell(const ReportTextCell& cell, const QString& text) {
  RecordField(reportsState().qcRunId, cell.key, text);
  if (!text.isEmpty()) SetTextCell(cell.row, cell.column, text);
}

std::unique_ptr<Workbook> OpenTemplate(const std::string& path) {
  ReportsState& state = reportsState();
  return state.openTemplate ? state.openTemplate(path) : OpenOfficeTemplate(path);
}

// The cells as an .xlsx beside `path`, else in the program's data folder
// (beside the program where it may write there), else in Qt's data folder: folders that outlive a restart, where the
// operator finds the reports. The path written, empty when nothing could
// be written.
QString SaveFallback(const QString& path) {
  XlsxWorkbook fallback(2);
  // The cells as the run's record holds them; the cells sent to the report
  // only for a test that keeps no record.
  const ReportsState& state = reportsState();
  std::vector<WrittenCell> cells = state.qcCells;
  if (!state.qcRunId.isEmpty()) {
    if (const std::optional<RunRecord> run = LoadRun(state.qcRunId)) cells = QcReportCells(*run);
  }
  for (const WrittenCell& cell : cells) {
    fallback.SelectSheet(cell.sheet);
    fallback.SetCell(cell.row, cell.column, cell.value);
  }
  const QFileInfo intended(path);
  const QString name = intended.completeBaseName() + QStringLiteral(".xlsx");
  const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  for (const QString& folder : {intended.absolutePath(), dataDir(), dataFolder}) {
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
  state.qcRunId = CurrentRunId();
  const QString path = resourceDir() + kReportTemplate;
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
  for (const ReportTextCell& cell : QcHeaderCells()) SetRecordedCell(cell, WindowText(cell.key));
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
  // A choice with nothing selected leaves its cell empty.
  for (const ReportTextCell& cell : QcParameterCells()) SetRecordedCell(cell, WindowText(cell.key));
  std::array<uint16_t, kQcTableEntries> raw{};
  std::array<uint16_t, kQcTableEntries> distance{};
  if (!transmitterLink().IsOpen() || !ReadTable(reg::calPeakCount, raw.data()) ||
      !ReadTable(reg::calDistance, distance.data())) {
    // Stale reply bytes must not pass for the unit's table.
    LogLine(QStringLiteral("Calibration table not read; its cells stay empty"));
    return;
  }
  for (int i = 0; i < kQcTableEntries; ++i) {
    SetRecordedCell(QcTableCell(i), QStringLiteral("%1,%2").arg(raw[i]).arg(distance[i]));
  }
}

void SaveReport() { SaveReportAs(ReportPath(dataDir(), FieldText(kWorkOrderField), reportsState().Now())); }

bool RewriteQcReport(const QString& runId) {
  const std::optional<RunRecord> run = LoadRun(runId);
  if (!run || run->kind != RunKind::kQcVerify) {
    ShowMessage("No QC test is recorded under " + runId.toStdString());
    return false;
  }
  const int points = QcReportPoints(*run);
  if (!OpenReportTemplate(points)) return false;
  ReportsState& state = reportsState();
  // The record is the source: nothing is added to it.
  state.qcRunId = run->id;
  std::vector<WrittenCell> cells = QcReportCells(*run);
  for (const WrittenCell& cell : cells) {
    if (cell.sheet != state.qcSheet) {
      state.qcSheet = cell.sheet;
      if (state.qcReport.book) {
        try {
          state.qcReport.book->SelectSheet(cell.sheet);
        } catch (const WorkbookError& error) {
          QuitQuietly(std::move(state.qcReport.book));
          LoseReport(QStringLiteral("sheet 2 not selected: ") + QString::fromStdString(error.what()));
        }
      }
    }
    SetReportCell(cell.row, cell.column, cell.value);
  }
  QDateTime stamp = run->endedAt.isValid() ? run->endedAt : run->startedAt;
  SaveReportAs(ReportPath(dataDir(), run->Field(FieldKey(kWorkOrderField)), stamp.toLocalTime()));
  return true;
}

void SaveReportAs(const QString& path) {
  ReportsState& state = reportsState();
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
  state.qcRunId.clear();
}

}  // namespace tavro
