#pragma once
// Where the inspection report's measured points go on its first sheet. The
// template has five point rows (21 to 25) above the tolerance (row 26) and
// prints A1:I30; a longer plan goes on below the tolerance, in rows ruled
// like the template's, and the printed page grows to hold them.
#include "reports/workbook.h"

namespace tavro {

inline constexpr int kTemplatePointRows = 5;

// Point k (from 0): rows 21-25 for the first five, then 27, 28, ...
int ReportPointRow(int k);

// The rows to rule for the points beyond the template's five, if any
// (columns B and C); firstRow > lastRow when there are none.
CellRange ExtraPointRows(int points);

// What the first sheet prints: A1:I30, or down to the last point row.
CellRange ReportPrintArea(int points);

}  // namespace tavro
