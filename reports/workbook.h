#pragma once
// The workbook the report writers fill: the call shape of a spreadsheet
// application driven from outside (open a template or add a workbook, pick
// a sheet, set a cell by row and column, save as a path, quit). Rows,
// columns and sheets count from 1. Every failure of the engine behind it
// reaches the caller as a WorkbookError; the callers turn it into their
// messages.
#include <stdexcept>
#include <string>
#include <variant>

namespace tavro {

struct WorkbookError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Text (UTF-8) or a number.
using CellValue = std::variant<std::string, double>;

class Workbook {
 public:
  virtual ~Workbook() = default;
  // Makes sheet `sheet` (1-based) the one SetCell writes.
  virtual void SelectSheet(int sheet) = 0;
  virtual void SetCell(int row, int column, const CellValue& value) = 0;
  // Stores the workbook at `path`, adding the engine's default extension
  // when the file name has none; returns the path written.
  virtual std::string SaveAs(const std::string& path) = 0;
  // Ends the engine behind the workbook; the workbook is unusable after.
  virtual void Quit() = 0;
};

}  // namespace tavro
