#include "reports/xlsx_workbook.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace tavro {
namespace {

constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

void Check(lxw_error error, const char* what) {
  if (error != LXW_NO_ERROR) throw WorkbookError(std::string(what) + ": " + lxw_strerror(error));
}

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

XlsxWorkbook::XlsxWorkbook(int sheetCount) : sheets_(static_cast<size_t>(std::max(sheetCount, 1))) {}

void XlsxWorkbook::SelectSheet(int sheet) {
  if (sheet < 1 || static_cast<size_t>(sheet) > sheets_.size()) {
    throw WorkbookError("the workbook has no sheet " + std::to_string(sheet));
  }
  current_ = static_cast<size_t>(sheet - 1);
}

void XlsxWorkbook::SetCell(int row, int column, const CellValue& value) {
  CheckCellPosition(row, column);
  sheets_[current_].push_back({static_cast<uint32_t>(row), static_cast<uint16_t>(column), value});
}

std::string XlsxWorkbook::SaveAs(const std::string& path) {
  const std::string target = WithDefaultExtension(path, ".xlsx");
  const std::string partial = target + ".part";
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  lxw_workbook* book = workbook_new_opt(partial.c_str(), &options);
  if (!book) throw WorkbookError("cannot start the workbook " + target);
  try {
    for (size_t s = 0; s < sheets_.size(); ++s) {
      const std::string name = "Sheet" + std::to_string(s + 1);
      lxw_worksheet* sheet = workbook_add_worksheet(book, name.c_str());
      if (!sheet) throw WorkbookError("cannot add the sheet " + name);
      // Constant memory takes rows in order; a later write of a cell wins.
      std::vector<Cell>& cells = sheets_[s];
      std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
      });
      for (size_t i = 0; i < cells.size(); ++i) {
        if (i + 1 < cells.size() && cells[i + 1].row == cells[i].row && cells[i + 1].column == cells[i].column) {
          continue;
        }
        const lxw_row_t row = cells[i].row - 1;
        const lxw_col_t column = static_cast<lxw_col_t>(cells[i].column - 1);
        if (const auto* text = std::get_if<std::string>(&cells[i].value)) {
          Check(worksheet_write_string(sheet, row, column, text->c_str(), nullptr), "cell text");
        } else {
          Check(worksheet_write_number(sheet, row, column, std::get<double>(cells[i].value), nullptr),
                "cell number");
        }
      }
    }
  } catch (...) {
    workbook_close(book);
    std::remove(partial.c_str());
    throw;
  }
  const lxw_error closed = workbook_close(book);
  if (closed != LXW_NO_ERROR) {
    std::remove(partial.c_str());
    throw WorkbookError("cannot write " + target + ": " + lxw_strerror(closed));
  }
  std::error_code error;
  std::filesystem::rename(partial, target, error);
  if (error) {
    std::remove(partial.c_str());
    throw WorkbookError("cannot write " + target + ": " + error.message());
  }
  return target;
}

void XlsxWorkbook::Quit() {
  sheets_.assign(sheets_.size(), {});
}

}  // namespace tavro
