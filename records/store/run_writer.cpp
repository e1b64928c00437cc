#include "records/store/run_writer.h"

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "records/store/kept_steps.h"
#include "records/store/local_store.h"

namespace tavro {
namespace {

using SteadyClock = std::chrono::steady_clock;

}  // namespace

QString RunWriter::Unsaved::Text() const {
  if (steps == 0) return {};
  int runs = 0;
  QStringList kinds;
  for (const auto& [kind, count] : runsByKind) {
    runs += count;
    kinds << QStringLiteral("%1 %2").arg(kind).arg(count);
  }
  QString text = runs == 1 ? QStringLiteral("1 run not recorded") : QStringLiteral("%1 runs not recorded").arg(runs);
  text += QStringLiteral(" (%1; %2 steps)").arg(kinds.join(QStringLiteral(", "))).arg(steps);
  if (!why.isEmpty()) text += QStringLiteral(": ") + why;
  if (!keptIn.isEmpty()) {
    text += QStringLiteral("; kept in %1, recorded at the next start").arg(keptIn);
  } else {
    text += QStringLiteral("; LOST, the file to keep them in could not be written: %1").arg(keepFailure);
  }
  return text;
}

RunWriter::RunWriter(Options options)
    : options_(std::move(options)), owner_(ThisProcessOwner()), keptPath_(KeptStepsPath(options_.path)) {
  // Before anything of this start is queued, and counted as queued, so a
  // Flush() waits for them too.
  TakeOverKeptSteps();
  thread_ = std::thread([this] { Loop(); });
}

RunWriter::~RunWriter() { Finish(); }

void RunWriter::Push(RunStep step) {
  {
    std::lock_guard lock(mutex_);
    if (const auto* begin = std::get_if<BeginStep>(&step)) kinds_[begin->header.id] = begin->header.kind;
    queue_.push_back(std::move(step));
    ++pushed_;
  }
  wake_.notify_one();
}

void RunWriter::BeginRun(RunRecord header) { Push(BeginStep{std::move(header), owner_}); }
void RunWriter::AddMeasurement(const QString& runId, Measurement measurement) {
  Push(MeasurementStep{runId, std::move(measurement)});
}
void RunWriter::SetField(const QString& runId, RunField field) { Push(FieldStep{runId, std::move(field)}); }
void RunWriter::Attach(const QString& runId, Attachment attachment) {
  Push(AttachmentStep{runId, std::move(attachment)});
}
void RunWriter::EndRun(const QString& runId, QDateTime endedAt, Outcome outcome, QString message) {
  Push(EndStep{runId, std::move(endedAt), outcome, std::move(message)});
}

RunWriter::Unsaved RunWriter::Finish(const std::function<void(size_t left)>& progress) {
  std::unique_lock lock(mutex_);
  if (finished_) return unsaved_;
  stopping_ = true;
  wake_.notify_all();
  while (!ended_) {
    done_.wait_for(lock, std::chrono::milliseconds(100));
    if (progress && !ended_) {
      const size_t left = queue_.size();
      lock.unlock();
      progress(left);
      lock.lock();
    }
  }
  lock.unlock();
  thread_.join();
  lock.lock();
  finished_ = true;
  return unsaved_;
}

bool RunWriter::Flush(int timeoutMs) {
  std::unique_lock lock(mutex_);
  const uint64_t target = pushed_;
  return done_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return committed_ >= target; });
}

QString RunWriter::Problem() const {
  std::lock_guard lock(mutex_);
  return problem_;
}

size_t RunWriter::Queued() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

QString RunWriter::TakeNotice() {
  std::lock_guard lock(mutex_);
  return std::exchange(notice_, QString());
}

// The steps an earlier end could not commit go first, before anything of
// this start; the file stays until they are all committed, so a crash
// meanwhile loses none of them (committing one twice stores it once).
void RunWriter::TakeOverKeptSteps() {
  if (!QFile::exists(keptPath_)) return;
  QString error;
  std::optional<std::vector<RunStep>> steps = LoadKeptSteps(keptPath_, &error);
  std::lock_guard lock(mutex_);
  if (!steps) {
    // Put aside for someone to look at, so that this run's end can keep its
    // own steps under the usual name.
    const QString aside = keptPath_ + QStringLiteral(".unreadable-") +
                          QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddThhmmss"));
    const bool moved = QFile::rename(keptPath_, aside);
    notice_ = QStringLiteral("The runs kept at the last end in %1 cannot be read (%2); the file %3")
                  .arg(keptPath_, error, moved ? QStringLiteral("is now ") + aside : QStringLiteral("is left as it is"));
    return;
  }
  std::set<QString> runs;
  for (const RunStep& step : *steps) {
    runs.insert(RunIdOf(step));
    if (const auto* begin = std::get_if<BeginStep>(&step)) kinds_[begin->header.id] = begin->header.kind;
  }
  queue_.insert(queue_.begin(), std::make_move_iterator(steps->begin()), std::make_move_iterator(steps->end()));
  pushed_ += steps->size();
  keptLeft_ = steps->size();
  notice_ = QStringLiteral("%1 steps of %2 runs that the last end could not record are being recorded (from %3)")
                .arg(steps->size())
                .arg(runs.size())
                .arg(keptPath_);
  if (keptLeft_ == 0) QFile::remove(keptPath_);
}

// Runs on the writer thread once it has given up, the lock held.
void RunWriter::KeepWhatIsLeft() {
  unsaved_ = {};
  if (queue_.empty()) return;
  unsaved_.steps = queue_.size();
  unsaved_.why = problem_;
  std::set<QString> runs;
  for (const RunStep& step : queue_) runs.insert(RunIdOf(step));
  for (const QString& run : runs) {
    const auto kind = kinds_.find(run);
    ++unsaved_.runsByKind[kind == kinds_.end() ? QStringLiteral("unknown kind") : KindText(kind->second)];
  }
  const std::vector<RunStep> steps(queue_.begin(), queue_.end());
  QString error;
  if (SaveKeptSteps(keptPath_, steps, &error)) {
    unsaved_.keptIn = keptPath_;
  } else {
    unsaved_.keepFailure = error;
  }
}

void RunWriter::Loop() {
  std::unique_ptr<LocalStore> store;
  // Opened at once, so that a run a dead process left running is marked
  // at the start even when this one records nothing; and opened again
  // after a failure, since a connection may stay broken (a file replaced
  // or removed under it, an I/O error).
  const auto open = [&] {
    store = std::make_unique<LocalStore>(options_.path, LocalStore::Access::kWrite, options_.busyTimeoutMs);
    store->MarkInterrupted();
    opened_ = true;
  };
  QString openFailure;
  try {
    open();
  } catch (const RecordsError& error) {
    store.reset();
    openFailure = QString::fromStdString(error.what());
  }
  SteadyClock::time_point lastProgress{};
  std::unique_lock lock(mutex_);
  if (!openFailure.isEmpty()) problem_ = openFailure;
  for (;;) {
    if (stopping_) {
      if (queue_.empty()) break;
      if (lastProgress == SteadyClock::time_point{}) lastProgress = SteadyClock::now();
      if (SteadyClock::now() - lastProgress > std::chrono::milliseconds(options_.giveUpAfterMs)) {
        KeepWhatIsLeft();
        break;
      }
    }
    if (queue_.empty()) {
      wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      continue;
    }
    const RunStep step = queue_.front();
    lock.unlock();
    QString failure;
    try {
      // A file moved away under the connection (a restore, a clean-up):
      // the path gets a database again instead of runs nobody reads.
      if (store && store->db().FileMoved()) store.reset();
      if (!store) open();
      ApplyStep(*store, step);
    } catch (const RecordsBusy& error) {
      // Another program holds the lock: the connection itself is sound.
      failure = QString::fromStdString(error.what());
    } catch (const RecordsError& error) {
      failure = QString::fromStdString(error.what());
      store.reset();
    }
    const bool runEnded = std::holds_alternative<EndStep>(step);
    const bool toOutbox = runEnded || std::holds_alternative<AttachmentStep>(step) ||
                          std::holds_alternative<FieldStep>(step);
    if (failure.isEmpty()) {
      if (options_.onCommitted) options_.onCommitted(StepLine(step));
      if (toOutbox && options_.onOutboxChanged) options_.onOutboxChanged();
    }
    lock.lock();
    if (failure.isEmpty()) {
      queue_.pop_front();
      ++committed_;
      if (runEnded) kinds_.erase(RunIdOf(step));
      if (keptLeft_ > 0 && --keptLeft_ == 0) QFile::remove(keptPath_);
      problem_.clear();
      if (stopping_) lastProgress = SteadyClock::now();
      done_.notify_all();
    } else {
      problem_ = failure;
      done_.notify_all();
      // Kept at the head of the queue: tried again, in order (soon when the
      // program is ending).
      wake_.wait_for(lock, std::chrono::milliseconds(stopping_ ? std::min(options_.retryMs, 200) : options_.retryMs));
    }
  }
  ended_ = true;
  done_.notify_all();
}

}  // namespace tavro
