#pragma once
// The inspection report as a view of the QC run's record: which field of
// the record fills which text cell ("field 70" the product name in C3,
// "choice 0" the baud rate on the second sheet, "table 3" a calibration
// table entry), and every cell of a run's report, so that a report whose
// save failed, or that was lost, can be written again from the record.
#include <QString>
#include <vector>

#include "records/model/run_record.h"
#include "reports/reports_state.h"

namespace tavro {

struct ReportTextCell {
  QString key;  // the record's field
  int sheet;
  int row;
  int column;
};

// Sheet 1: fields 70, 75, 73, 71, 72, 74 (the unit), 54 (probe length), 66
// (tolerance).
const std::vector<ReportTextCell>& QcHeaderCells();
// Sheet 2: field 26 (firmware), fields 32-52, choices 0-13.
const std::vector<ReportTextCell>& QcParameterCells();
// Sheet 2: calibration table entry i ("raw,distance") in rows 26-29,
// columns C, E, ... M.
ReportTextCell QcTableCell(int entry);
inline constexpr int kQcTableEntries = 20;

QString FieldKey(int field);
QString ChoiceKey(int choice);
QString TableKey(int entry);

// The report's cells from the record: the text cells whose field is not
// empty, and point k's target (B) and current (C) from the run's "current"
// measurements in order.
std::vector<WrittenCell> QcReportCells(const RunRecord& run);
int QcReportPoints(const RunRecord& run);

}  // namespace tavro
