#include "records/store/run_writer.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "records/store/local_store.h"

namespace tavro {
namespace {

template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// How long the thread keeps trying at the program's end before it gives up
// on a database that takes nothing.
constexpr auto kDrainAtEnd = std::chrono::seconds(2);

}  // namespace

RunWriter::RunWriter(Options options) : options_(std::move(options)) {
  thread_ = std::thread([this] { Loop(); });
}

RunWriter::~RunWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void RunWriter::Push(Command command) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(command));
    ++pushed_;
  }
  wake_.notify_one();
}

void RunWriter::BeginRun(RunRecord header) { Push(Begin{std::move(header)}); }
void RunWriter::AddMeasurement(const QString& runId, Measurement measurement) {
  Push(Measure{runId, std::move(measurement)});
}
void RunWriter::SetField(const QString& runId, RunField field) { Push(Field{runId, std::move(field)}); }
void RunWriter::Attach(const QString& runId, Attachment attachment) { Push(Attach_{runId, std::move(attachment)}); }
void RunWriter::EndRun(const QString& runId, QDateTime endedAt, Outcome outcome, QString message) {
  Push(End{runId, std::move(endedAt), outcome, std::move(message)});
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

void RunWriter::Loop() {
  std::unique_ptr<LocalStore> store;
  // Opened at once, so that a run a dead process left running is marked
  // at the start even when this one records nothing.
  const auto open = [&] {
    store = std::make_unique<LocalStore>(options_.path, LocalStore::Access::kWrite, options_.busyTimeoutMs);
    store->MarkInterrupted(ProcessAlive);
    opened_ = true;
  };
  QString openFailure;
  try {
    open();
  } catch (const RecordsError& error) {
    store.reset();
    openFailure = QString::fromStdString(error.what());
  }
  std::chrono::steady_clock::time_point stopSeen{};
  std::unique_lock lock(mutex_);
  problem_ = openFailure;
  for (;;) {
    if (stopping_ && stopSeen == std::chrono::steady_clock::time_point{}) stopSeen = std::chrono::steady_clock::now();
    const bool givingUp = stopping_ && std::chrono::steady_clock::now() - stopSeen > kDrainAtEnd;
    if (stopping_ && (queue_.empty() || givingUp)) break;
    if (queue_.empty()) {
      wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      continue;
    }
    Command command = queue_.front();
    lock.unlock();
    QString failure;
    QString committedLine;
    bool runEnded = false;
    try {
      if (!store) open();
      std::visit(Overloaded{
                     [&](const Begin& c) {
                       store->InsertRun(c.header, getpid());
                       committedLine = QStringLiteral("begin ") + c.header.id;
                     },
                     [&](const Measure& c) {
                       store->InsertMeasurement(c.runId, c.measurement);
                       committedLine = QStringLiteral("measurement %1 %2").arg(c.runId).arg(c.measurement.seq);
                     },
                     [&](const Field& c) {
                       store->SetField(c.runId, c.field);
                       committedLine = QStringLiteral("field ") + c.runId;
                     },
                     [&](const Attach_& c) {
                       store->AddAttachment(c.runId, c.attachment);
                       committedLine = QStringLiteral("attachment ") + c.runId;
                     },
                     [&](const End& c) {
                       store->EndRun(c.runId, c.endedAt, c.outcome, c.message);
                       committedLine = QStringLiteral("end ") + c.runId;
                       runEnded = true;
                     },
                 },
                 command);
    } catch (const RecordsError& error) {
      failure = QString::fromStdString(error.what());
      // A connection that failed to open is made again on the next try.
      if (!opened_) store.reset();
    }
    if (failure.isEmpty()) {
      if (options_.onCommitted) options_.onCommitted(committedLine);
      if (runEnded && options_.onRunEnded) options_.onRunEnded();
    }
    lock.lock();
    if (failure.isEmpty()) {
      queue_.pop_front();
      ++committed_;
      problem_.clear();
      done_.notify_all();
    } else {
      problem_ = failure;
      done_.notify_all();
      // Kept at the head of the queue: tried again, in order (soon when the
      // program is ending).
      wake_.wait_for(lock, std::chrono::milliseconds(stopping_ ? std::min(options_.retryMs, 200) : options_.retryMs));
    }
  }
}

}  // namespace tavro
