/*
 * Turns a recorded QC run back into the report's cells, and fixes where each text cell sits. Text
 * cells are keyed "field N", "choice N" or "table N" and read from the run's record. QcReportCells
 * lists the first sheet's cells (header, then points) before the second sheet's (parameters, then
 * table), so a replay selects sheet 2 only once.
 */
#include "reports/qc_report_cells.h"

#include "reports/report_layout.h"

namespace tavro {
namespace {

void Add(std::vector<WrittenCell>& cells, int sheet, int row, int column, const CellValue& value) {
  cells.push_back({sheet, row, column, value});
}

}  // namespace

QString FieldKey(int field) { return QStringLiteral("field %1").arg(field); }
QString ChoiceKey(int choice) { return QStringLiteral("choice %1").arg(choice); }
QString TableKey(int entry) { return QStringLiteral("table %1").arg(entry); }

const std::vector<ReportTextCell>& QcHeaderCells() {
  static const std::vector<ReportTextCell> cells{
      {FieldKey(70), 1, 3, 3},   // product name
      {FieldKey(75), 1, 4, 3},   // customer name
      {FieldKey(73), 1, 5, 3},   // product model
      {FieldKey(71), 1, 3, 6},   // inspection quantity
      {FieldKey(72), 1, 3, 8},   // inspection date
      {FieldKey(74), 1, 4, 6},   // work order
      {FieldKey(54), 1, 12, 4},  // probe length
      {FieldKey(66), 1, 26, 3},  // tolerance
  };
  return cells;
}

const std::vector<ReportTextCell>& QcParameterCells() {
  static const std::vector<ReportTextCell> cells = [] {
    std::vector<ReportTextCell> list{{FieldKey(26), 2, 5, 5}};  // firmware version
    // Fields 32 to 46 fill column 5 from row 6 (field 32) to row 20 (field 46).
    for (int field = 32; field <= 46; ++field) list.push_back({FieldKey(field), 2, 6 + field - 32, 5});
    for (int field = 47; field <= 50; ++field) list.push_back({FieldKey(field), 2, 5 + field - 47, 11});
    list.push_back({FieldKey(51), 2, 21, 5});
    list.push_back({FieldKey(52), 2, 22, 5});
    // Choices 0 to 13 take rows 9 to 22 of column 11, just below fields 47 to 50 in rows 5 to 8.
    for (int choice = 0; choice <= 13; ++choice) list.push_back({ChoiceKey(choice), 2, 9 + choice, 11});
    return list;
  }();
  return cells;
}

// Six entries per row, two columns each: entry 7 goes to row 27, column 5.
ReportTextCell QcTableCell(int entry) { return {TableKey(entry), 2, 26 + entry / 6, 3 + 2 * (entry % 6)}; }

int QcReportPoints(const RunRecord& run) {
  int points = 0;
  // Counts only "current" measurements, the same ones QcReportCells gives rows, so the ruled rows
  // match the points written.
  for (const Measurement& m : run.measurements) points += m.name == QLatin1String("current") ? 1 : 0;
  return points;
}

std::vector<WrittenCell> QcReportCells(const RunRecord& run) {
  std::vector<WrittenCell> cells;
  const auto text = [&](const ReportTextCell& cell) {
    const QString value = run.Field(cell.key);
    // An empty field adds no cell, as a live test writes none for it.
    if (!value.isEmpty()) Add(cells, cell.sheet, cell.row, cell.column, CellValue(value.toStdString()));
  };
  for (const ReportTextCell& cell : QcHeaderCells()) text(cell);
  int k = 0;
  for (const Measurement& m : run.measurements) {
    if (m.name != QLatin1String("current")) continue;
    // A missing position or value is written as 0 rather than skipped, keeping the point's row.
    Add(cells, 1, ReportPointRow(k), 2, CellValue(m.position.value_or(0)));
    Add(cells, 1, ReportPointRow(k), 3, CellValue(m.value.value_or(0)));
    ++k;
  }
  for (const ReportTextCell& cell : QcParameterCells()) text(cell);
  for (int entry = 0; entry < kQcTableEntries; ++entry) text(QcTableCell(entry));
  return cells;
}

}  // namespace tavro
