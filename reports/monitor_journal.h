#pragma once
// The monitor log on disk while its day runs. Each logged column is
// appended to a journal file and flushed to the disk before the next one,
// so a crash or a power loss loses at most the column being written; only a
// small index stays in memory. Saving streams the journal into the day's
// .xlsx block by block, so a whole day at the shortest interval needs a few
// megabytes whatever the number of samples.
//
// A journal is held (an advisory lock on the file) for as long as its
// object lives, so another instance of the tool sharing the folder never
// takes a journal that is still being written or saved for one of its own.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "reports/workbook.h"

namespace tavro {

// Another holder has the journal: another instance logs into it or saves it.
struct JournalHeld : WorkbookError {
  using WorkbookError::WorkbookError;
};

struct MonitorColumn {
  std::string stamp;  // row 1
  float display1 = 0;
  float display2 = 0;
  std::vector<int16_t> samples;  // rows 7 onward
};

class MonitorJournal {
 public:
  // A journal to log into is made when absent; one to recover must be
  // there (made anew, it would be an empty day's).
  enum class Opening { kCreate, kExisting };
  // Opens the journal at `path` and holds it. The columns of a journal left
  // by an earlier run are kept; a torn last record is cut off (when the
  // journal is first used, so that the opening thread does not read it
  // all). Throws JournalHeld when another holds it (or moved it on or
  // removed it meanwhile), WorkbookError when it cannot be opened.
  explicit MonitorJournal(std::string path, Opening opening = Opening::kCreate);
  ~MonitorJournal();
  MonitorJournal(const MonitorJournal&) = delete;
  MonitorJournal& operator=(const MonitorJournal&) = delete;

  // Appends one column and flushes it to the disk. Throws WorkbookError.
  void Append(const MonitorColumn& column);

  int Columns();
  const std::string& Path() const { return path_; }

  // Moves the journal aside, held as before, under `base` + ".tvj", or base
  // + "-2.tvj" and so on when that name or its workbook (".xlsx") is taken:
  // nothing is replaced. Returns the base taken, the workbook's name but
  // for ".xlsx". Throws WorkbookError.
  std::string MoveAside(const std::string& base);

  // Writes the columns as a workbook at `xlsxPath` (column k of the sheet is
  // the k-th column logged): row 1 the stamp, "Display1", the first display
  // value, "Display2", the second, "ADC", then the samples. The file appears
  // whole or not at all, and is on the disk when this returns (the journal
  // may go then). Throws WorkbookError.
  void WriteWorkbook(const std::string& xlsxPath);

  // Removes the journal file (after its workbook is saved) and lets go of it.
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
  bool loaded_ = false;
  std::vector<Entry> index_;
};

}  // namespace tavro
