#include "reports/export_workbooks.h"

#include <QDir>
#include <QFileInfo>

#include "link/clock.h"
#include "link/message_box.h"
#include "link/shutdown.h"
#include "link/wait.h"
#include "reports/report_names.h"
#include "reports/reports_state.h"
#include "reports/xlsx_workbook.h"
#include "widgets/main_window_handles.h"
#include "widgets/skin.h"

namespace tavro {
namespace {

constexpr int kFileChecks = 60;
constexpr int kFileCheckPauseMs = 1000;
// Instances of the tool sharing the folder, each logging at once.
constexpr int kJournalNames = 16;

QString ExportFolder() { return exe_dir() + kExportFolder; }

QString JournalPath(int n) {
  return n == 1 ? MonitorJournalPath() : ExportFolder() + QStringLiteral("/MONITOR_journal-%1.tvj").arg(n);
}

// The first journal name no other instance holds.
std::unique_ptr<MonitorJournal> OpenLiveJournal() {
  for (int n = 1;; ++n) {
    try {
      return std::make_unique<MonitorJournal>(JournalPath(n).toStdString());
    } catch (const JournalHeld&) {
      if (n >= kJournalNames) throw;
    }
  }
}

// `base` + ".xlsx", or base + "-2.xlsx" ... when a workbook of that name is
// there: two journals recovered in the same second keep both.
std::string FreeWorkbookPath(const QString& base) {
  for (int n = 1;; ++n) {
    const QString path = (n == 1 ? base : base + QStringLiteral("-%1").arg(n)) + QStringLiteral(".xlsx");
    if (!QFileInfo::exists(path)) return path.toStdString();
  }
}

// Saves the kind's workbook at `base` + ".xlsx" and ends it; the path
// written. Throws WorkbookError.
std::string SaveAndEnd(ExportKind kind, const std::string& base) {
  ReportsState& state = reportsState();
  if (kind == ExportKind::kEchoData) {
    const std::string saved = state.echoExport.book->SaveAs(base);
    state.echoExport.book->Quit();
    state.echoExport.book.reset();
    return saved;
  }
  const std::string saved = WithDefaultExtension(base, ".xlsx");
  state.monitorJournal->WriteWorkbook(saved);
  state.monitorJournal->Discard();
  state.monitorJournal.reset();
  return saved;
}

}  // namespace

QString MonitorJournalPath() { return ExportFolder() + QStringLiteral("/MONITOR_journal.tvj"); }

bool ExportWorkbookOpen(ExportKind kind) {
  const ReportsState& state = reportsState();
  return kind == ExportKind::kEchoData ? state.echoExport.excel_open() : state.monitorJournal != nullptr;
}

void OpenExportWorkbook(ExportKind kind) {
  if (ExportWorkbookOpen(kind)) return;
  ReportsState& state = reportsState();
  if (kind == ExportKind::kEchoData) {
    state.echoExport.book = std::make_unique<XlsxWorkbook>();
    return;
  }
  // A journal of an earlier run is saved on its own first.
  RecoverMonitorJournal();
  try {
    if (!QDir().mkpath(ExportFolder())) throw WorkbookError("cannot create " + ExportFolder().toStdString());
    state.monitorJournal = OpenLiveJournal();
  } catch (const WorkbookError& error) {
    // A failed open leaves the slot empty, not marked open for ever.
    LogLine(QStringLiteral("Workbook not opened: ") + QString::fromStdString(error.what()));
    ShowMessage("目錄下找不到 .xls檔案");
  }
}

void SaveExportWorkbook(const QString& prefix) {
  ReportsState& state = reportsState();
  const ExportKind kind = prefix == kMonitorLogPrefix ? ExportKind::kMonitorLog : ExportKind::kEchoData;
  const QString base = ExportBase(exe_dir(), prefix, state.Now());
  if (!ExportWorkbookOpen(kind)) return;
  if (!QDir().mkpath(ExportFolder())) {
    ShowMessage("建立資料夾錯誤");
    return;
  }
  std::string saved;
  try {
    saved = SaveAndEnd(kind, base.toStdString());
  } catch (const WorkbookError& error) {
    LogLine(QStringLiteral("Workbook not saved as %1: %2").arg(base, QString::fromStdString(error.what())));
    ShowMessage("關閉EXECL錯誤");
    return;
  }
  const QString file = QString::fromStdString(saved);
  for (int checks = 1; !QFileInfo::exists(file); ++checks) {
    if (checks >= kFileChecks || ShutdownRequested()) {
      ShowMessage("資料寫入過久");
      break;
    }
    clock::Sleep(kFileCheckPauseMs);
    PumpEvents();
  }
  LogLine(QStringLiteral("Workbook saved: ") + file);
}

void RecoverMonitorJournal() {
  ReportsState& state = reportsState();
  if (state.monitorJournal) return;
  const QStringList left =
      QDir(ExportFolder()).entryList({QStringLiteral("MONITOR_journal*.tvj")}, QDir::Files, QDir::Name);
  for (const QString& name : left) {
    const std::string path = (ExportFolder() + QStringLiteral("/") + name).toStdString();
    try {
      MonitorJournal journal(path);
      const std::string saved = FreeWorkbookPath(ExportBase(exe_dir(), kMonitorLogPrefix, state.Now()));
      journal.WriteWorkbook(saved);
      journal.Discard();
      LogLine(QStringLiteral("Monitor log of an earlier run saved: ") + QString::fromStdString(saved));
    } catch (const JournalHeld&) {
      // Another instance logs into it: it is not left behind.
    } catch (const WorkbookError& error) {
      LogLine(QStringLiteral("Monitor log of an earlier run not saved: ") + QString::fromStdString(error.what()));
    }
  }
}

}  // namespace tavro
