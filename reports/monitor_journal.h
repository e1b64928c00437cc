#pragma once
// The monitor log on disk while its day runs. Each logged column is
// appended to a journal file and flushed to the disk before the next one,
// so a crash or a power loss loses at most the column being written; only a
// small index stays in memory. Saving streams the journal into the day's
// .xlsx block by block, so a whole day at the shortest interval needs a few
// megabytes whatever the number of samples.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tavro {

struct MonitorColumn {
  std::string stamp;  // row 1
  float display1 = 0;
  float display2 = 0;
  std::vector<int16_t> samples;  // rows 7 onward
};

class MonitorJournal {
 public:
  // Opens the journal at `path`, creating it when absent. The columns of a
  // journal left by an earlier run are kept; a torn last record is cut off.
  // Throws WorkbookError when the file cannot be opened.
  explicit MonitorJournal(std::string path);
  ~MonitorJournal();
  MonitorJournal(const MonitorJournal&) = delete;
  MonitorJournal& operator=(const MonitorJournal&) = delete;

  // Appends one column and flushes it to the disk. Throws WorkbookError.
  void Append(const MonitorColumn& column);

  int Columns() const { return static_cast<int>(index_.size()); }
  const std::string& Path() const { return path_; }

  // Writes the columns as a workbook at `xlsxPath` (column k of the sheet is
  // the k-th column logged): row 1 the stamp, "Display1", the first display
  // value, "Display2", the second, "ADC", then the samples. The file appears
  // whole or not at all. Throws WorkbookError.
  void WriteWorkbook(const std::string& xlsxPath) const;

  // Removes the journal file (after its workbook is saved).
  void Discard();

 private:
  struct Entry {
    std::string stamp;
    float display1;
    float display2;
    uint32_t count;
    int64_t samplesOffset;
  };
  void Load();

  std::string path_;
  int fd_ = -1;
  std::vector<Entry> index_;
};

}  // namespace tavro
