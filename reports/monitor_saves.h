#pragma once
// The monitor log's workbooks are written here, on a thread of their own,
// from journals that take no more columns: the day's, once the next day's
// journal has begun, and those an earlier run left. A full day takes
// seconds to write; the user-interface thread only hands the journal over
// and goes on. The saves run one after another, in the order handed over.
// Each journal stays held until its workbook is on the disk and the journal
// is gone, or, when its save fails, until it is let go for a later
// recovery: nothing of it is lost.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "reports/monitor_journal.h"

namespace tavro {

struct MonitorSave {
  std::string workbook;    // the path written, or meant
  bool recovered = false;  // a journal an earlier run left
  std::string error;       // empty: saved
};

class MonitorSaves {
 public:
  using Report = std::function<void(const MonitorSave&)>;

  // `report` runs on the saves' thread after each save.
  explicit MonitorSaves(Report report);
  // Finishes every save handed over, then ends.
  ~MonitorSaves();
  MonitorSaves(const MonitorSaves&) = delete;
  MonitorSaves& operator=(const MonitorSaves&) = delete;

  void Save(std::unique_ptr<MonitorJournal> journal, std::string workbook, bool recovered);
  // Returns once every save handed over has ended and been reported.
  void Wait();

 private:
  struct Job {
    std::unique_ptr<MonitorJournal> journal;
    MonitorSave save;
  };
  void Run();

  Report report_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;
  bool busy_ = false;
  bool ending_ = false;
  std::thread thread_;
};

}  // namespace tavro
