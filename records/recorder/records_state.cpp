#include "records/recorder/records_state.h"

#include <QDir>

#include "records/recorder/station.h"
#include "records/store/local_store.h"

namespace tavro {

RecordsState& recordsState() {
  static RecordsState state;
  return state;
}

void RecordsState::Reset() {
  // The forwarder first: the writer's last commits may wake it.
  forwarder.reset();
  writer.reset();
  databasePath.clear();
  openRuns.clear();
  runStack.clear();
  steps.clear();
  lastEnded.reset();
}

void OpenRecords(const RecordsOptions& options) {
  RecordsState& state = recordsState();
  state.Reset();
  state.databasePath = QDir(options.folder).filePath(QString::fromLatin1(kRecordsFileName));
  if (!options.server.empty()) {
    Forwarder::Options forward;
    forward.databasePath = state.databasePath;
    forward.server = options.server;
    forward.retryMs = options.retryMs;
    forward.maxRetryMs = options.maxRetryMs;
    state.forwarder = std::make_unique<Forwarder>(forward);
  }
  RunWriter::Options write;
  write.path = state.databasePath;
  write.retryMs = options.retryMs;
  write.onCommitted = options.onCommitted;
  if (state.forwarder) write.onRunEnded = [forwarder = state.forwarder.get()] { forwarder->Wake(); };
  state.writer = std::make_unique<RunWriter>(write);
}

void CloseRecords() { recordsState().Reset(); }

QString RecordsDatabasePath() { return recordsState().databasePath; }

QString RecordsProblem() {
  const RecordsState& state = recordsState();
  if (state.writer) {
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

}  // namespace tavro
