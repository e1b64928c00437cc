#pragma once
// A saved workbook read back by an independent reader (openpyxl for .xlsx,
// xlrd for .xls, run by the system's Python): every non-empty cell.
#include <QString>
#include <QVariant>
#include <map>
#include <string>
#include <tuple>

namespace tavro::test {

// (sheet, row, column), all 1-based.
using CellKey = std::tuple<int, int, int>;
using WorkbookCells = std::map<CellKey, QVariant>;  // QString or double

// Fails the test (and returns nothing) when the reader cannot read it.
WorkbookCells ReadWorkbook(const QString& path);

// The first few cells in which two workbooks differ (numbers to 14 digits),
// empty when they hold the same.
std::string CellDifferences(const WorkbookCells& actual, const WorkbookCells& expected);

// The cells of one sheet as (row, column) -> value.
std::map<std::pair<int, int>, QVariant> SheetCells(const WorkbookCells& cells, int sheet);

}  // namespace tavro::test
