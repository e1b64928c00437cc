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

// The engine behind the workbook is gone (it crashed, stopped answering, or
// the program is ending): every later call fails too, so a writer stops
// asking and keeps what it has elsewhere.
struct WorkbookLost : WorkbookError {
  using WorkbookError::WorkbookError;
};

// Rows and columns of a rectangle of cells, both ends included, from 1.
struct CellRange {
  int firstRow;
  int firstColumn;
  int lastRow;
  int lastColumn;
};

// Text (UTF-8) or a number.
using CellValue = std::variant<std::string, double>;

class Workbook {
 public:
  virtual ~Workbook() = default;
  // Makes sheet `sheet` (1-based) the one SetCell writes.
  virtual void SelectSheet(int sheet) = 0;
  virtual void SetCell(int row, int column, const CellValue& value) = 0;
  // Page layout of a workbook made from a template: rules the range as the
  // template rules its tables (thin lines inside, a medium frame) with its
  // rows as tall as the row above it, and sets what the selected sheet
  // prints. A workbook that has no page layout ignores both.
  virtual void RuleCells(const CellRange& /*range*/) {}
  virtual void SetPrintArea(const CellRange& /*range*/) {}
  // Stores the workbook at `path`, adding the engine's default extension
  // when the file name has none; returns the path written.
  virtual std::string SaveAs(const std::string& path) = 0;
  // Ends the engine behind the workbook; the workbook is unusable after.
  virtual void Quit() = 0;
};

}  // namespace tavro
