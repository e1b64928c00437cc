#pragma once
// A new workbook saved as .xlsx through libxlsxwriter. The path is known
// only at the save, so the cells wait in memory until then and are written
// row by row in the library's constant-memory mode. The file appears whole
// or not at all: it is written under a temporary name and renamed.
#include <cstdint>
#include <string>
#include <vector>

#include "reports/workbook.h"

namespace tavro {

class XlsxWorkbook : public Workbook {
 public:
  explicit XlsxWorkbook(int sheetCount = 1);

  void SelectSheet(int sheet) override;
  void SetCell(int row, int column, const CellValue& value) override;
  // Adds ".xlsx" when the file name has no extension.
  std::string SaveAs(const std::string& path) override;
  void Quit() override;

 private:
  struct Cell {
    uint32_t row;
    uint16_t column;
    CellValue value;
  };
  std::vector<std::vector<Cell>> sheets_;
  size_t current_ = 0;
};

// The path a save writes: `path`, or `path` + `extension` when its file
// name has no extension.
std::string WithDefaultExtension(const std::string& path, const std::string& extension);

// Checks a 1-based cell position against the sheet's limits.
void CheckCellPosition(int row, int column);

}  // namespace tavro
