#pragma once
// The shipping-inspection report the QC verify test fills: the template's
// first sheet (the unit's data, the tolerance and the measured points) and
// its second (the unit's parameters and calibration table), saved as .xls
// under "VERIFY_EXCEL" with the work order and a time stamp in its name.
// The office engine starts when the template is opened, so the save at the
// end of the test is quick. User-interface thread only.
#include <QString>
#include <cstdint>

namespace tavro {

// Opens the template into the report's slot for a test of `points` points
// (the rows beyond the template's five ruled and printed). A stopped test's
// report still open is dropped unsaved first: its rows belong to that run,
// perhaps to another unit. Shows "Excel open Fail!!" (and logs why) when the
// template is missing, cannot be opened or lacks the second sheet; true
// when a report is open.
bool OpenReportTemplate(int points);

// The eight heading cells of the first sheet, each only when its field is
// not empty.
void WriteReportHeader();

// Point k of the test: the target distance (mm) and the measured current
// (mA), in row 21 + k for the first five and below the tolerance after.
void WriteReportPoint(int k, int32_t target, float current);

// The second sheet and the save.
void FinishReport();
void WriteParameterSheet();
// Saves the report and ends the office engine. The report is written under
// a hidden name and then named, never replacing an existing report (a
// second report of the same work order in the same second gets " (2)"). A
// save that fails, or an engine lost during the test, shows "關閉EXECL錯誤"
// once and writes the report's cells to an .xlsx beside the reports
// instead (else in the program's data folder, else in Qt's data folder; never
// a folder cleared at boot), and the log says which file holds them.
void SaveReport();
void SaveReportAs(const QString& path);

// The report of a recorded QC test written again from its record (the
// template, its points, parameters and table as recorded), saved as that
// test's report would have been, under its work order and end time. False,
// with a message, when the run is not a recorded QC test or the template
// does not open.
bool RewriteQcReport(const QString& runId);

}  // namespace tavro
