/*
 * Turns a point's index or the plan's point count into rows and ranges on the first sheet, from
 * the template's fixed rows and columns.
 */
#include "reports/report_layout.h"

#include <algorithm>

namespace tavro {
namespace {

constexpr int kFirstPointRow = 21;
constexpr int kToleranceRow = 26;
constexpr int kTargetColumn = 2;
constexpr int kCurrentColumn = 3;
constexpr int kTemplateLastRow = 30;
constexpr int kTemplateLastColumn = 9;  // I

}  // namespace

int ReportPointRow(int k) {
  // Point 6 lands in row 28, past the tolerance row: 26 + 1 + (6 - 5).
  return k < kTemplatePointRows ? kFirstPointRow + k : kToleranceRow + 1 + (k - kTemplatePointRows);
}

CellRange ExtraPointRows(int points) {
  // With five points or fewer the range runs from row 27 to row 26, so it holds no rows.
  return {kToleranceRow + 1, kTargetColumn, points > kTemplatePointRows ? ReportPointRow(points - 1) : kToleranceRow,
          kCurrentColumn};
}

CellRange ReportPrintArea(int points) {
  const int lastPointRow = points > 0 ? ReportPointRow(points - 1) : 0;
  return {1, 1, std::max(kTemplateLastRow, lastPointRow), kTemplateLastColumn};
}

}  // namespace tavro
