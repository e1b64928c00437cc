#pragma once
// The workbooks' program-wide state. Each kind of workbook has its own
// slot, so an inspection report never saves the monitor log's columns: the
// inspection report (from the template), the echo data export and the
// monitor log (its journal). A slot is open while it holds its workbook:
// from a successful open until a successful save (the inspection report
// lets go of its workbook as its save begins). Used on the user-interface
// thread only, but for the monitor log's saves, which have a thread of
// their own; tests call Reset() to start again.
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "reports/monitor_journal.h"
#include "reports/monitor_saves.h"
#include "reports/workbook.h"

namespace tavro {

struct WorkbookSlot {
  std::unique_ptr<Workbook> book;
  bool excel_open() const { return book != nullptr; }
};

// One cell the inspection report holds, kept so that a report whose save
// fails can still be written elsewhere.
struct WrittenCell {
  int sheet;
  int row;
  int column;
  CellValue value;
};

struct ReportsState {
  WorkbookSlot qcReport;
  int qcSheet = 1;
  std::vector<WrittenCell> qcCells;
  // Why the report's engine was lost during the test (empty: not lost); its
  // cells then go to the fallback file at the save.
  QString qcReportLost;
  // The QC run whose record the report shows (empty: none is recorded).
  QString qcRunId;

  WorkbookSlot echoExport;

  // The monitor log: its journal is its workbook, open while it is here.
  std::unique_ptr<MonitorJournal> monitorJournal;
  // The journals of ended days, written to their workbooks; made at the
  // first save.
  std::unique_ptr<MonitorSaves> monitorSaves;
  QString monitor_day;  // empty until the log's first tick
  int16_t monitor_column = 0;

  // The local time of the stamps and of the monitor's day (a test clock in
  // tests).
  std::function<QDateTime()> clock;
  // Opens the report template; the office engine unless a test replaces it.
  std::function<std::unique_ptr<Workbook>(const std::string& path)> openTemplate;

  QDateTime Now() const { return clock ? clock() : QDateTime::currentDateTime(); }
  // Ends the office engine, waits for the monitor log's saves under way,
  // drops the open workbooks unsaved (the monitor's journal stays on disk
  // for the next start) and returns to the start.
  void Reset();
};

ReportsState& reportsState();

}  // namespace tavro
