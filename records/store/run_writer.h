#pragma once
// The thread that writes runs into the bench's database, so that neither
// the window nor the line's timings ever wait for the disk. The
// user-interface thread hands it each step of a run (start, measurement,
// field, attachment, end) through a queue; the thread commits each one as
// its own transaction, in order. The thread opens the database itself and
// marks the runs a dead process left running as interrupted. A database that
// cannot be written (locked by another program, a damaged file, a folder
// that cannot be written) keeps the steps queued and is tried again; what
// went wrong is in Problem().
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <variant>

#include "records/model/run_record.h"

namespace tavro {

class RunWriter {
 public:
  struct Options {
    QString path{};
    int retryMs = 1000;
    int busyTimeoutMs = 2000;  // how long a commit waits for another program's lock
    // Called on the writer thread after each commit, with a line naming it
    // ("measurement <run> <seq>", "end <run>"); for tests that watch commits.
    std::function<void(const QString&)> onCommitted{};
    // Called on the writer thread when a run's end is committed (the
    // forwarder's wake-up).
    std::function<void()> onRunEnded{};
  };

  explicit RunWriter(Options options);
  // Commits what is queued (for as long as the database takes it), then
  // ends the thread and joins it.
  ~RunWriter();
  RunWriter(const RunWriter&) = delete;
  RunWriter& operator=(const RunWriter&) = delete;

  void BeginRun(RunRecord header);
  void AddMeasurement(const QString& runId, Measurement measurement);
  void SetField(const QString& runId, RunField field);
  void Attach(const QString& runId, Attachment attachment);
  void EndRun(const QString& runId, QDateTime endedAt, Outcome outcome, QString message);

  // Waits until everything queued before the call is committed; false after
  // `timeoutMs` (the database is not taking writes).
  bool Flush(int timeoutMs);
  // Why the steps are not reaching the database; empty while they are.
  QString Problem() const;
  bool Opened() const { return opened_.load(); }
  size_t Queued() const;

 private:
  struct Begin {
    RunRecord header;
  };
  struct Measure {
    QString runId;
    Measurement measurement;
  };
  struct Field {
    QString runId;
    RunField field;
  };
  struct Attach_ {
    QString runId;
    Attachment attachment;
  };
  struct End {
    QString runId;
    QDateTime endedAt;
    Outcome outcome;
    QString message;
  };
  using Command = std::variant<Begin, Measure, Field, Attach_, End>;

  void Push(Command command);
  void Loop();

  Options options_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::deque<Command> queue_;
  uint64_t pushed_ = 0;
  uint64_t committed_ = 0;
  bool stopping_ = false;
  QString problem_;
  std::atomic<bool> opened_{false};
  std::thread thread_;
};

}  // namespace tavro
