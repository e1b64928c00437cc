/*
 * Holds one function-local static RecordsState for the whole program. OpenRecords resets it, then
 * builds the forwarder (only when a server is named) before the writer, so the writer's outbox
 * callback can wake the forwarder. Reset, which CloseRecords calls, destroys the writer before the
 * forwarder. The accessors return empty or -1 when the thread they ask about does not exist.
 */
#include "records/recorder/records_state.h"

#include <QDir>

#include "records/recorder/station.h"
#include "records/store/local_store.h"

namespace tavro {

RecordsState& recordsState() {
  static RecordsState state;
  return state;
}

QString RecordsState::Reset(const std::function<void(size_t left)>& progress) {
  // The writer first: its last commits wake the forwarder.
  QString unsaved;
  // The text from Finish names what could not be committed. `progress` is passed straight through
  // to it.
  if (writer) unsaved = writer->Finish(progress).Text();
  writer.reset();
  // The writer's callback holds a raw pointer to the forwarder, so the forwarder is destroyed only
  // after the writer is gone.
  forwarder.reset();
  databasePath.clear();
  openRuns.clear();
  runStack.clear();
  steps.clear();
  lastEnded.reset();
  return unsaved;
}

void OpenRecords(const RecordsOptions& options) {
  RecordsState& state = recordsState();
  // Reopening ends any earlier threads and forgets the runs held in memory.
  state.Reset();
  SetStationName(options.station);
  // The database is the file kRecordsFileName inside `folder`.
  state.databasePath = QDir(options.folder).filePath(QString::fromLatin1(kRecordsFileName));
  if (!options.server.empty()) {
    Forwarder::Options forward;
    forward.databasePath = state.databasePath;
    forward.server = options.server;
    forward.retryMs = options.retryMs;
    forward.maxRetryMs = options.maxRetryMs;
    forward.statementTimeoutMs = options.statementTimeoutMs;
    state.forwarder = std::make_unique<Forwarder>(forward);
  }
  RunWriter::Options write;
  write.path = state.databasePath;
  write.retryMs = options.retryMs;
  write.giveUpAfterMs = options.giveUpAfterMs;
  write.onCommitted = options.onCommitted;
  // The raw pointer stays valid for the writer's life because Reset destroys the writer first.
  if (state.forwarder) write.onOutboxChanged = [forwarder = state.forwarder.get()] { forwarder->Wake(); };
  state.writer = std::make_unique<RunWriter>(write);
}

QString CloseRecords(const std::function<void(size_t left)>& progress) { return recordsState().Reset(progress); }

QString RecordsDatabasePath() { return recordsState().databasePath; }

QString RecordsProblem() {
  const RecordsState& state = recordsState();
  if (state.writer) {
    // A write problem is reported ahead of any forwarding problem.
    if (QString problem = state.writer->Problem(); !problem.isEmpty()) return problem;
  }
  if (state.forwarder) return state.forwarder->Problem();
  return {};
}

QString RecordsWriteProblem() {
  const RecordsState& state = recordsState();
  return state.writer ? state.writer->Problem() : QString();
}

int RunsWaiting() {
  const RecordsState& state = recordsState();
  return state.forwarder ? state.forwarder->Waiting() : -1;
}

int RunsRefused() {
  const RecordsState& state = recordsState();
  return state.forwarder ? state.forwarder->Refused() : -1;
}

QString TakeRecordsNotice() {
  RecordsState& state = recordsState();
  return state.writer ? state.writer->TakeNotice() : QString();
}

}  // namespace tavro
