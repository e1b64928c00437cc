/*
 * Keeps each sheet's cells in memory as a list of writes and, at SaveAs, sorts each list by row
 * and column and hands it to an XlsxFile, which puts the file in place. SelectSheet picks which
 * list SetCell appends to; Quit empties the lists but keeps the sheet count.
 */
#include "reports/xlsx_workbook.h"

#include <algorithm>
#include <filesystem>

#include "reports/xlsx_file.h"

namespace tavro {
namespace {

constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

}  // namespace

std::string WithDefaultExtension(const std::string& path, const std::string& extension) {
  return std::filesystem::path(path).filename().has_extension() ? path : path + extension;
}

void CheckCellPosition(int row, int column) {
  if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns) {
    throw WorkbookError("cell (" + std::to_string(row) + ", " + std::to_string(column) +
                        ") is outside the sheet");
  }
}

// A count below one becomes one, so current_ at 0 always names a sheet.
XlsxWorkbook::XlsxWorkbook(int sheetCount) : sheets_(static_cast<size_t>(std::max(sheetCount, 1))) {}

void XlsxWorkbook::SelectSheet(int sheet) {
  if (sheet < 1 || static_cast<size_t>(sheet) > sheets_.size()) {
    throw WorkbookError("the workbook has no sheet " + std::to_string(sheet));
  }
  current_ = static_cast<size_t>(sheet - 1);
}

void XlsxWorkbook::SetCell(int row, int column, const CellValue& value) {
  CheckCellPosition(row, column);
  // The position is checked first, so the casts to 32 and 16 bits keep the value: 1048576 and
  // 16384 both fit.
  sheets_[current_].push_back({static_cast<uint32_t>(row), static_cast<uint16_t>(column), value});
}

std::string XlsxWorkbook::SaveAs(const std::string& path) {
  const std::string target = WithDefaultExtension(path, ".xlsx");
  XlsxFile file(target);
  for (size_t s = 0; s < sheets_.size(); ++s) {
    lxw_worksheet* sheet = file.AddSheet("Sheet" + std::to_string(s + 1));
    // Constant memory takes rows in order; a later write of a cell wins.
    std::vector<Cell>& cells = sheets_[s];
    // A stable sort keeps the writes to one cell in the order they came, so the latest one ends
    // each run of equal positions.
    std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
      return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    for (size_t i = 0; i < cells.size(); ++i) {
      // A write is skipped when the next one is to the same cell: of three writes to B2, only the
      // third reaches the file.
      if (i + 1 < cells.size() && cells[i + 1].row == cells[i].row && cells[i + 1].column == cells[i].column) {
        continue;
      }
      // The library counts rows and columns from 0.
      const lxw_row_t row = cells[i].row - 1;
      const lxw_col_t column = static_cast<lxw_col_t>(cells[i].column - 1);
      if (const auto* text = std::get_if<std::string>(&cells[i].value)) {
        XlsxFile::Check(worksheet_write_string(sheet, row, column, text->c_str(), nullptr));
      } else {
        XlsxFile::Check(worksheet_write_number(sheet, row, column, std::get<double>(cells[i].value), nullptr));
      }
    }
  }
  file.Finish();
  return target;
}

void XlsxWorkbook::Quit() {
  sheets_.assign(sheets_.size(), {});
}

}  // namespace tavro
