#pragma once
// The shipping-inspection report the QC verify test fills: the template's
// first sheet (the unit's data, the tolerance and the measured points) and
// its second (the unit's parameters and calibration table), saved as .xls
// under "VERIFY_EXCEL" with the work order and a time stamp in its name.
// The office engine starts when the template is opened, so the save at the
// end of the test is quick. User-interface thread only.
#include <cstdint>

namespace tavro {

// Opens the template into the report's slot unless a report is open already
// (a stopped test's, which the next test fills further). Shows "Excel open
// Fail!!" (and logs why) when the template is missing or cannot be opened;
// true when a report is open.
bool OpenReportTemplate();

// The eight heading cells of the first sheet, each only when its field is
// not empty.
void WriteReportHeader();

// Point k of the test: the target distance (mm) and the measured current
// (mA) in row 21 + k.
void WriteReportPoint(int k, int32_t target, float current);

// The second sheet and the save.
void FinishReport();
void WriteParameterSheet();
// Saves the report and ends the office engine. A save that fails shows
// "關閉EXECL錯誤" and writes the report's cells to an .xlsx beside the
// intended path instead, and the log says where.
void SaveReport();

}  // namespace tavro
