#include "reports/export_workbooks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>

#include "link/clock.h"
#include "link/message_box.h"
#include "link/shutdown.h"
#include "link/wait.h"
#include "reports/monitor_saves.h"
#include "reports/report_names.h"
#include "reports/reports_state.h"
#include "reports/xlsx_workbook.h"
#include "widgets/main_window_handles.h"
#include "widgets/file_places.h"

namespace tavro {
namespace {

constexpr int kFileChecks = 60;
constexpr int kFileCheckPauseMs = 1000;
// Instances of the tool sharing the folder, each logging at once.
constexpr int kJournalNames = 16;

QString ExportFolder() { return dataDir() + kExportFolder; }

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

// On the user-interface thread, once a save has ended.
void ReportMonitorSave(const MonitorSave& save) {
  const QString workbook = QString::fromStdString(save.workbook);
  const QString error = QString::fromStdString(save.error);
  if (save.recovered) {
    LogLine(save.error.empty() ? QStringLiteral("Monitor log of an earlier run saved: ") + workbook
                               : QStringLiteral("Monitor log of an earlier run not saved: ") + error);
    return;
  }
  if (save.error.empty()) {
    LogLine(QStringLiteral("Workbook saved: ") + workbook);
    return;
  }
  // The journal stays on the disk; the next recovery saves it.
  LogLine(QStringLiteral("Workbook not saved as %1: %2").arg(workbook, error));
  ShowMessage("關閉EXECL錯誤");
}

MonitorSaves& Saves() {
  ReportsState& state = reportsState();
  if (!state.monitorSaves) {
    state.monitorSaves = std::make_unique<MonitorSaves>([](const MonitorSave& save) {
      if (QCoreApplication* app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(app, [save] { ReportMonitorSave(save); }, Qt::QueuedConnection);
      }
    });
  }
  return *state.monitorSaves;
}

// The day's journal, moved aside under its workbook's name, goes to the
// saves; the next tick's journal takes columns meanwhile.
void HandOverMonitorJournal(const QString& base) {
  ReportsState& state = reportsState();
  std::string aside;
  try {
    aside = state.monitorJournal->MoveAside(base.toStdString());
  } catch (const WorkbookError& error) {
    // Still open and whole: the next save tries again.
    LogLine(QStringLiteral("Workbook not saved as %1: %2").arg(base, QString::fromStdString(error.what())));
    ShowMessage("關閉EXECL錯誤");
    return;
  }
  Saves().Save(std::move(state.monitorJournal), aside + ".xlsx", false);
}

// Saves the echo data export at `base` + ".xlsx" and ends it; the path
// written. Throws WorkbookError.
std::string SaveAndEndExport(const std::string& base) {
  ReportsState& state = reportsState();
  const std::string saved = state.echoExport.book->SaveAs(base);
  state.echoExport.book->Quit();
  state.echoExport.book.reset();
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

QString SaveExportWorkbook(const QString& prefix) {
  ReportsState& state = reportsState();
  const ExportKind kind = prefix == kMonitorLogPrefix ? ExportKind::kMonitorLog : ExportKind::kEchoData;
  const QString base = ExportBase(dataDir(), prefix, state.Now());
  if (!ExportWorkbookOpen(kind)) return {};
  if (!QDir().mkpath(ExportFolder())) {
    ShowMessage("建立資料夾錯誤");
    return {};
  }
  if (kind == ExportKind::kMonitorLog) {
    HandOverMonitorJournal(base);
    return {};
  }
  std::string saved;
  try {
    saved = SaveAndEndExport(base.toStdString());
  } catch (const WorkbookError& error) {
    LogLine(QStringLiteral("Workbook not saved as %1: %2").arg(base, QString::fromStdString(error.what())));
    ShowMessage("關閉EXECL錯誤");
    return {};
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
  return QFileInfo::exists(file) ? file : QString();
}

void RecoverMonitorJournal() {
  ReportsState& state = reportsState();
  if (state.monitorJournal) return;
  const QStringList left =
      QDir(ExportFolder()).entryList({QStringLiteral("MONITOR_*.tvj")}, QDir::Files, QDir::Name);
  for (const QString& name : left) {
    const std::string path = (ExportFolder() + QStringLiteral("/") + name).toStdString();
    try {
      auto journal = std::make_unique<MonitorJournal>(path, MonitorJournal::Opening::kExisting);
      // One that was taking columns becomes a workbook of now; a day's
      // journal whose save did not end, the workbook it was to be.
      const std::string base = name.startsWith(QStringLiteral("MONITOR_journal"))
                                   ? journal->MoveAside(ExportBase(dataDir(), kMonitorLogPrefix, state.Now()).toStdString())
                                   : path.substr(0, path.size() - std::string(".tvj").size());
      Saves().Save(std::move(journal), base + ".xlsx", true);
    } catch (const JournalHeld&) {
      // Another instance logs into it or saves it (or has just saved it):
      // it is not left behind.
    } catch (const WorkbookError& error) {
      LogLine(QStringLiteral("Monitor log of an earlier run not saved: ") + QString::fromStdString(error.what()));
    }
  }
}

void WaitForMonitorSaves() {
  if (MonitorSaves* saves = reportsState().monitorSaves.get()) saves->Wait();
}

}  // namespace tavro
