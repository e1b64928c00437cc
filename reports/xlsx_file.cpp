/*
 * Writes a libxlsxwriter workbook under the target's name plus ".part" and, at Finish, closes it
 * and renames it onto the target, flushing the data before the rename and the folder after it when
 * asked. A failed close, flush or rename removes the partial file and throws WorkbookError. The
 * destructor closes and removes a workbook that Finish never reached.
 */
#include "reports/xlsx_file.h"

#include <cstdio>
#include <filesystem>

#include "reports/disk_flush.h"
#include "reports/workbook.h"

namespace tavro {

XlsxFile::XlsxFile(std::string target) : target_(std::move(target)), partial_(target_ + ".part") {
  lxw_workbook_options options{};
  // In constant-memory mode the library writes each row out as it goes, so cells have to arrive in
  // row order.
  options.constant_memory = LXW_TRUE;
  book_ = workbook_new_opt(partial_.c_str(), &options);
  if (!book_) throw WorkbookError("cannot start the workbook " + target_);
}

XlsxFile::~XlsxFile() {
  if (!book_) return;
  workbook_close(book_);
  std::remove(partial_.c_str());
}

lxw_worksheet* XlsxFile::AddSheet(const std::string& name) {
  lxw_worksheet* sheet = workbook_add_worksheet(book_, name.c_str());
  if (!sheet) throw WorkbookError("cannot add the sheet " + name + " to " + target_);
  return sheet;
}

void XlsxFile::Finish(Durability durability) {
  const lxw_error closed = workbook_close(book_);
  // Cleared before any check, so the destructor neither closes the workbook a second time nor
  // removes a file that is already renamed.
  book_ = nullptr;
  if (closed != LXW_NO_ERROR) {
    std::remove(partial_.c_str());
    throw WorkbookError("cannot write " + target_ + ": " + lxw_strerror(closed));
  }
  const bool onDisk = durability == Durability::kOnDisk;
  if (onDisk) {
    try {
      // Renamed before its data is on the disk, a power loss could leave
      // the name on an empty file.
      FlushFile(partial_);
    } catch (const WorkbookError&) {
      std::remove(partial_.c_str());
      throw;
    }
  }
  std::error_code error;
  std::filesystem::rename(partial_, target_, error);
  if (error) {
    std::remove(partial_.c_str());
    throw WorkbookError("cannot write " + target_ + ": " + error.message());
  }
  if (onDisk) FlushFolderOf(target_);
}

void XlsxFile::Check(lxw_error error) {
  if (error != LXW_NO_ERROR) throw WorkbookError(std::string("cell: ") + lxw_strerror(error));
}

}  // namespace tavro
