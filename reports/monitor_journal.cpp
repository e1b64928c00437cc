#include "reports/monitor_journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "reports/disk_flush.h"
#include "reports/workbook.h"
#include "reports/xlsx_file.h"

namespace tavro {
namespace {

// A record: magic, stamp length, stamp, two floats, sample count, samples,
// then a checksum over everything before it.
constexpr uint32_t kMagic = 0x4a4d5654;  // "TVMJ"
constexpr int kFirstSampleRow = 7;
// Rows read per pass over the columns while saving: the memory a save
// needs is columns x rows x 2 bytes (2880 columns, a day at 30 s: 1.5 MB).
constexpr uint32_t kRowsPerBlock = 256;
constexpr int kAsideNames = 100;

uint32_t Fnv1a(const uint8_t* data, size_t size, uint32_t hash = 2166136261u) {
  for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
  return hash;
}

template <typename T>
void Put(std::vector<uint8_t>& out, const T& value) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
  out.insert(out.end(), bytes, bytes + sizeof value);
}

template <typename T>
bool Take(const std::vector<uint8_t>& in, size_t& at, T& value) {
  if (at + sizeof value > in.size()) return false;
  std::memcpy(&value, in.data() + at, sizeof value);
  at += sizeof value;
  return true;
}

std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

MonitorJournal::MonitorJournal(std::string path, Opening opening) : path_(std::move(path)) {
  const int create = opening == Opening::kCreate ? O_CREAT : 0;
  fd_ = ::open(path_.c_str(), O_RDWR | create | O_CLOEXEC, 0644);
  if (fd_ < 0 && errno == ENOENT && opening == Opening::kExisting) {
    throw JournalHeld("the monitor journal " + path_ + " was taken meanwhile");
  }
  if (fd_ < 0) throw WorkbookError(SystemError("cannot open the monitor journal " + path_));
  struct stat opened {}, named {};
  const bool ours = ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
  // Between the open and the lock its holder may have saved it and moved it
  // on or removed it: what the name shows now is not this file.
  const bool same = ours && ::fstat(fd_, &opened) == 0 && opened.st_nlink > 0 &&
                    ::stat(path_.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
                    named.st_ino == opened.st_ino;
  if (!same) {
    ::close(fd_);
    fd_ = -1;
    throw JournalHeld("the monitor journal " + path_ + " is held by another");
  }
}

int MonitorJournal::Columns() {
  if (!loaded_) Load();
  return static_cast<int>(index_.size());
}

MonitorJournal::~MonitorJournal() {
  if (fd_ >= 0) ::close(fd_);
}

void MonitorJournal::Load() {
  loaded_ = true;
  std::vector<uint8_t> bytes;
  uint8_t buffer[65536];
  for (;;) {
    const ssize_t got = ::pread(fd_, buffer, sizeof buffer, static_cast<off_t>(bytes.size()));
    if (got <= 0) break;
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  size_t at = 0;
  size_t good = 0;
  while (at < bytes.size()) {
    const size_t start = at;
    uint32_t magic = 0, count = 0, sum = 0;
    uint16_t stampLength = 0;
    Entry entry{};
    if (!Take(bytes, at, magic) || magic != kMagic || !Take(bytes, at, stampLength)) break;
    if (at + stampLength > bytes.size()) break;
    entry.stamp.assign(reinterpret_cast<const char*>(bytes.data() + at), stampLength);
    at += stampLength;
    if (!Take(bytes, at, entry.display1) || !Take(bytes, at, entry.display2) || !Take(bytes, at, count)) break;
    if (at + size_t{count} * 2 > bytes.size()) break;
    entry.count = count;
    entry.samplesOffset = static_cast<int64_t>(at);
    at += size_t{count} * 2;
    const uint32_t expected = Fnv1a(bytes.data() + start, at - start);
    if (!Take(bytes, at, sum) || sum != expected) break;
    index_.push_back(std::move(entry));
    good = at;
  }
  // What follows the last whole record is a column cut off by a crash.
  if (good != bytes.size() && ::ftruncate(fd_, static_cast<off_t>(good)) != 0) {
    throw WorkbookError(SystemError("cannot repair the monitor journal " + path_));
  }
}

void MonitorJournal::Append(const MonitorColumn& column) {
  if (fd_ < 0) throw WorkbookError("the monitor journal is closed");
  if (!loaded_) Load();
  std::vector<uint8_t> record;
  record.reserve(32 + column.stamp.size() + column.samples.size() * 2);
  Put(record, kMagic);
  const auto stampLength = static_cast<uint16_t>(std::min<size_t>(column.stamp.size(), 0xffff));
  Put(record, stampLength);
  record.insert(record.end(), column.stamp.begin(), column.stamp.begin() + stampLength);
  Put(record, column.display1);
  Put(record, column.display2);
  Put(record, static_cast<uint32_t>(column.samples.size()));
  const int64_t samplesOffset = static_cast<int64_t>(record.size());
  const auto* samples = reinterpret_cast<const uint8_t*>(column.samples.data());
  record.insert(record.end(), samples, samples + column.samples.size() * 2);
  Put(record, Fnv1a(record.data(), record.size()));

  const off_t end = ::lseek(fd_, 0, SEEK_END);
  if (end < 0) throw WorkbookError(SystemError("cannot append to " + path_));
  size_t written = 0;
  while (written < record.size()) {
    const ssize_t n = ::pwrite(fd_, record.data() + written, record.size() - written,
                               end + static_cast<off_t>(written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Leave no half record behind for the next column to follow.
      if (::ftruncate(fd_, end) != 0) {
      }
      throw WorkbookError(SystemError("cannot append to " + path_));
    }
    written += static_cast<size_t>(n);
  }
  if (::fdatasync(fd_) != 0) throw WorkbookError(SystemError("cannot flush " + path_));
  index_.push_back({column.stamp.substr(0, stampLength), column.display1, column.display2,
                    static_cast<uint32_t>(column.samples.size()), end + samplesOffset});
}

void MonitorJournal::WriteWorkbook(const std::string& xlsxPath) {
  if (fd_ < 0) throw WorkbookError("the monitor journal is closed");
  if (!loaded_) Load();
  XlsxFile file(xlsxPath);
  lxw_worksheet* sheet = file.AddSheet("Sheet1");
  const auto check = XlsxFile::Check;
  const auto columns = static_cast<lxw_col_t>(index_.size());
  uint32_t longest = 0;
  for (lxw_col_t c = 0; c < columns; ++c) {
    longest = std::max(longest, index_[c].count);
    check(worksheet_write_string(sheet, 0, c, index_[c].stamp.c_str(), nullptr));
  }
  for (lxw_col_t c = 0; c < columns; ++c) check(worksheet_write_string(sheet, 1, c, "Display1", nullptr));
  for (lxw_col_t c = 0; c < columns; ++c) check(worksheet_write_number(sheet, 2, c, index_[c].display1, nullptr));
  for (lxw_col_t c = 0; c < columns; ++c) check(worksheet_write_string(sheet, 3, c, "Display2", nullptr));
  for (lxw_col_t c = 0; c < columns; ++c) check(worksheet_write_number(sheet, 4, c, index_[c].display2, nullptr));
  for (lxw_col_t c = 0; c < columns; ++c) check(worksheet_write_string(sheet, 5, c, "ADC", nullptr));
  // The samples go row by row, a block of rows of every column at a time.
  std::vector<int16_t> block(index_.size() * kRowsPerBlock);
  for (uint32_t first = 0; first < longest; first += kRowsPerBlock) {
    for (size_t c = 0; c < index_.size(); ++c) {
      const Entry& e = index_[c];
      if (first >= e.count) continue;
      const size_t bytes = size_t{std::min(kRowsPerBlock, e.count - first)} * 2;
      const off_t from = static_cast<off_t>(e.samplesOffset + int64_t{first} * 2);
      if (::pread(fd_, block.data() + c * kRowsPerBlock, bytes, from) != static_cast<ssize_t>(bytes)) {
        throw WorkbookError(SystemError("cannot read the monitor journal " + path_));
      }
    }
    const uint32_t last = std::min(longest, first + kRowsPerBlock);
    for (uint32_t r = first; r < last; ++r) {
      for (size_t c = 0; c < index_.size(); ++c) {
        if (r >= index_[c].count) continue;
        check(worksheet_write_number(sheet, kFirstSampleRow - 1 + r, static_cast<lxw_col_t>(c),
                                     block[c * kRowsPerBlock + (r - first)], nullptr));
      }
    }
  }
  // On the disk before the journal may go.
  file.Finish(XlsxFile::Durability::kOnDisk);
}

std::string MonitorJournal::MoveAside(const std::string& base) {
  for (int n = 1; n <= kAsideNames; ++n) {
    const std::string candidate = n == 1 ? base : base + "-" + std::to_string(n);
    const std::string moved = candidate + ".tvj";
    if (std::filesystem::exists(candidate + ".xlsx")) continue;
    int moveResult = ::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, moved.c_str(), RENAME_NOREPLACE);
    // A file system that cannot refuse to replace: looked at first instead.
    if (moveResult != 0 && errno == EINVAL) {
      if (std::filesystem::exists(moved)) continue;
      moveResult = std::rename(path_.c_str(), moved.c_str());
    }
    if (moveResult == 0) {
      path_ = moved;
      return candidate;
    }
    if (errno == EEXIST) continue;
    throw WorkbookError(SystemError("cannot move the monitor journal " + path_ + " to " + moved));
  }
  throw WorkbookError("no free name beside " + base + " for the monitor journal " + path_);
}

void MonitorJournal::Discard() {
  // Removed while still held: nobody takes it up in between.
  std::remove(path_.c_str());
  try {
    FlushFolderOf(path_);
  } catch (const WorkbookError&) {
    // Only a journal whose workbook is on the disk goes: should the removal
    // not last, the next start saves it once more.
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  index_.clear();
}

}  // namespace tavro
