#pragma once
// The thread that writes runs into the bench's database, so that neither
// the window nor the line's timings ever wait for the disk. The
// user-interface thread hands it each step of a run (start, measurement,
// field, attachment, end) through a queue; the thread commits each one as
// its own transaction, in order. The thread opens the database itself and
// marks the runs a dead process left running as interrupted. A database that
// cannot be written (locked by another program, a damaged file, a folder
// that cannot be written, a connection that failed) keeps the steps queued
// and is opened and tried again; what went wrong is in Problem(). At the
// end the thread goes on while steps still commit; what it cannot commit
// is kept in a file beside the database that the next start commits first.
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "records/store/run_steps.h"

namespace tavro {

class RunWriter {
 public:
  struct Options {
    QString path{};
    int retryMs = 1000;
    int busyTimeoutMs = 2000;  // how long a commit waits for another program's lock
    // At the end, how long the thread keeps trying while no step commits.
    int giveUpAfterMs = 5000;
    // Called on the writer thread after each commit, with a line naming it
    // ("measurement <run> <seq>", "end <run>"); for tests that watch commits.
    std::function<void(const QString&)> onCommitted{};
    // Called on the writer thread when a commit may have put a run in the
    // outbox: its end, or an attachment or a field of a run that may have
    // ended (the forwarder's wake-up).
    std::function<void()> onOutboxChanged{};
  };

  // What the end left uncommitted.
  struct Unsaved {
    size_t steps = 0;
    std::map<QString, int> runsByKind;  // "qc_verify" -> runs with steps left
    QString why;                        // the database's last failure
    QString keptIn;                     // the file that holds them, empty when it could not be written
    QString keepFailure;                // why that file could not be written
    // "2 runs not recorded (qc_verify 1, parameter_sync 1): why; kept in
    // FILE, recorded at the next start"; empty when nothing was left.
    QString Text() const;
  };

  explicit RunWriter(Options options);
  ~RunWriter();  // Finish() without progress
  RunWriter(const RunWriter&) = delete;
  RunWriter& operator=(const RunWriter&) = delete;

  void BeginRun(RunRecord header);
  void AddMeasurement(const QString& runId, Measurement measurement);
  void SetField(const QString& runId, RunField field);
  void Attach(const QString& runId, Attachment attachment);
  void EndRun(const QString& runId, QDateTime endedAt, Outcome outcome, QString message);

  // Commits what is queued for as long as steps still commit (none for
  // `giveUpAfterMs`: it gives up), calling `progress` with the steps left
  // about every 100 ms on the calling thread; then ends the thread. What
  // it could not commit is kept beside the database.
  Unsaved Finish(const std::function<void(size_t left)>& progress = {});

  // Waits until everything queued before the call is committed; false after
  // `timeoutMs` (the database is not taking writes).
  bool Flush(int timeoutMs);
  // Why the steps are not reaching the database; empty while they are.
  QString Problem() const;
  bool Opened() const { return opened_.load(); }
  size_t Queued() const;
  // Once: what the start took over from the file an earlier end left
  // ("12 steps of 2 runs kept at the last end ... recorded"), or why it
  // could not; empty when there was none.
  QString TakeNotice();

 private:
  void Push(RunStep step);
  void Loop();
  void TakeOverKeptSteps();
  void KeepWhatIsLeft();

  Options options_;
  RunOwner owner_;
  QString keptPath_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::deque<RunStep> queue_;
  std::map<QString, RunKind> kinds_;  // runs with steps queued, by their start
  uint64_t pushed_ = 0;
  uint64_t committed_ = 0;
  size_t keptLeft_ = 0;  // steps at the queue's head taken over from the file
  bool stopping_ = false;
  bool ended_ = false;
  bool finished_ = false;
  QString problem_;
  QString notice_;
  Unsaved unsaved_;
  std::atomic<bool> opened_{false};
  std::thread thread_;
};

}  // namespace tavro
