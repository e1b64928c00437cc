/*
 * Forces a file's data, or a folder's entries, onto the disk with fsync. Every open or fsync
 * failure is turned into WorkbookError with the system's message.
 */
#include "reports/disk_flush.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "reports/workbook.h"

namespace tavro {
namespace {

void Flush(const std::string& path, int flags) {
  // O_CLOEXEC keeps the descriptor out of any child process started meanwhile.
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) throw WorkbookError("cannot open " + path + " to flush it: " + std::strerror(errno));
  const bool flushed = ::fsync(fd) == 0;
  // errno is saved before close, which could overwrite it.
  const int error = errno;
  ::close(fd);
  if (!flushed) throw WorkbookError("cannot flush " + path + ": " + std::strerror(error));
}

}  // namespace

void FlushFile(const std::string& path) { Flush(path, O_RDONLY); }

void FlushFolderOf(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // A bare file name has an empty parent path, so the current folder is flushed instead.
  Flush(folder.empty() ? std::string(".") : folder.string(), O_RDONLY | O_DIRECTORY);
}

}  // namespace tavro
