#pragma once
// An .xlsx file written by libxlsxwriter in constant-memory mode (rows in
// order) that appears whole or not at all: it is written under a temporary
// name beside the target and renamed when complete.
#include <xlsxwriter.h>

#include <string>

namespace tavro {

class XlsxFile {
 public:
  // Throws WorkbookError.
  explicit XlsxFile(std::string target);
  ~XlsxFile();  // an unfinished file is removed
  XlsxFile(const XlsxFile&) = delete;
  XlsxFile& operator=(const XlsxFile&) = delete;

  // Adds a sheet; throws WorkbookError.
  lxw_worksheet* AddSheet(const std::string& name);
  // How far a finished file goes before Finish returns: written, or on the
  // disk (its data flushed, then renamed into place, then the folder
  // flushed), so that what it replaces may go at once.
  enum class Durability { kWritten, kOnDisk };
  // Closes the file and puts it at the target; throws WorkbookError.
  void Finish(Durability durability = Durability::kWritten);

  // Turns a cell write's result into a WorkbookError.
  static void Check(lxw_error error);

 private:
  std::string target_;
  std::string partial_;
  lxw_workbook* book_ = nullptr;
};

}  // namespace tavro
