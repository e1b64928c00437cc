#pragma once
// The new workbooks: the echo data export ("TEMP_") and the monitor log
// ("MONITOR_"), each in its own slot, saved as .xlsx under "TDR_AdcData"
// with a time stamp in the name. User-interface thread only.
#include <QString>

namespace tavro {

enum class ExportKind { kEchoData, kMonitorLog };

inline const QString kEchoDataPrefix = QStringLiteral("TEMP_");
inline const QString kMonitorLogPrefix = QStringLiteral("MONITOR_");

// The monitor log's journal while its workbook is open (another instance
// logging into the same folder holds it: this one then takes
// "MONITOR_journal-2.tvj", and so on).
QString MonitorJournalPath();

// Opens a new workbook of the kind unless one is open. A failure (of the
// monitor log's journal) shows "目錄下找不到 .xls檔案" and leaves the slot
// closed.
void OpenExportWorkbook(ExportKind kind);
bool ExportWorkbookOpen(ExportKind kind);

// Saves the open workbook of the prefix's kind as dataDir() + "TDR_AdcData/"
// + prefix + stamp + ".xlsx" (the folder made when missing: "建立資料夾錯誤"
// when it cannot be). The echo data export is saved here and ended
// ("關閉EXECL錯誤" when the save fails; the workbook stays open, nothing of
// it lost), then waited for ("資料寫入過久" after 60 s). The monitor log's
// journal is handed to the saves' thread (reports/monitor_saves.h) and the
// slot is free at once for the next journal; when the save ends the log
// names the file, or says why not with "關閉EXECL錯誤" (its journal stays on
// the disk for the next recovery). Two saves in the same second keep both:
// the later one's name gets "-2". The echo data export's file once it is
// there; empty otherwise (and for the monitor log).
QString SaveExportWorkbook(const QString& prefix);

// Monitor journals left behind by a crash or a power loss become workbooks
// of their own on the saves' thread (one that was taking columns with the
// stamp of now, a day's journal whose save did not end under the name it
// was to have); the log names each. A journal another instance holds is
// left alone. Nothing while the monitor log's workbook is open.
void RecoverMonitorJournal();

// Returns once every monitor-log save handed over has ended (their log
// lines follow through the event loop).
void WaitForMonitorSaves();

}  // namespace tavro
