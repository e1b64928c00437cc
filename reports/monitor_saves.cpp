/*
 * Saves monitor journals on a single worker thread, in the order they were handed over. Save
 * queues a job under the mutex, and Run takes one job at a time, writes the workbook, discards the
 * journal, then reports. Wait returns only when the queue is empty and busy_ is clear, so the last
 * report has already run. The destructor lets the queue drain before joining.
 */
#include "reports/monitor_saves.h"

#include <pthread.h>

#include <exception>

namespace tavro {

MonitorSaves::MonitorSaves(Report report) : report_(std::move(report)), thread_([this] { Run(); }) {}

MonitorSaves::~MonitorSaves() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void MonitorSaves::Save(std::unique_ptr<MonitorJournal> journal, std::string workbook, bool recovered) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back({std::move(journal), {std::move(workbook), recovered, {}}});
  }
  changed_.notify_all();
}

void MonitorSaves::Wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void MonitorSaves::Run() {
  pthread_setname_np(pthread_self(), "MonitorSaves");
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return ending_ || !jobs_.empty(); });
      // Ending: what was handed over is still saved.
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
      busy_ = true;
    }
    try {
      job.journal->WriteWorkbook(job.save.workbook);
      job.journal->Discard();
    } catch (const std::exception& error) {
      // A failure is recorded in the report, not thrown, so later jobs still run.
      job.save.error = error.what();
    }
    // After a failure this lets go of the journal and leaves its file for the next recovery.
    job.journal.reset();
    if (report_) report_(job.save);
    {
      std::lock_guard lock(mutex_);
      busy_ = false;
    }
    changed_.notify_all();
  }
}

}  // namespace tavro
