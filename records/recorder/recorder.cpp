/*
 * Keeps each run's record in the shared state's openRuns while it runs and mirrors every change to
 * the writer when there is one. runStack keeps nested runs in order, and `steps` holds each open
 * run's current step. EndRun moves the record into lastEnded, which holds only the latest run
 * ended. Calls naming an unknown or ended run are ignored, except attachments.
 */
#include "records/recorder/recorder.h"

#include "records/recorder/records_state.h"
#include "records/recorder/station.h"
#include "records/store/local_store.h"

namespace tavro {
namespace {

// The pointer stays valid until EndRun or a reset erases the map entry.
RunRecord* Open(const QString& runId) {
  auto& runs = recordsState().openRuns;
  const auto it = runs.find(runId);
  return it == runs.end() ? nullptr : &it->second;
}

}  // namespace

QString BeginRun(const RunStart& start) {
  RecordsState& state = recordsState();
  RunRecord run;
  run.id = NewRunId();
  run.parentId = start.parentId;
  run.kind = start.kind;
  run.startedAt = QDateTime::currentDateTimeUtc();
  run.unit = start.unit;
  // The station is captured at the start and not updated later.
  run.station = ThisStation();
  run.instruments = start.instruments;
  // Without a writer the run is still kept in memory below.
  if (state.writer) state.writer->BeginRun(run);
  const QString id = run.id;
  state.openRuns.emplace(id, std::move(run));
  state.runStack.push_back(id);
  return id;
}

void RecordMeasurement(const QString& runId, Measurement measurement) {
  RunRecord* run = Open(runId);
  if (run == nullptr) return;
  // seq counts the run's measurements in memory, so they are numbered 1, 2, 3 in call order.
  measurement.seq = static_cast<int>(run->measurements.size()) + 1;
  if (const auto step = recordsState().steps.find(runId); step != recordsState().steps.end()) {
    // Only an empty step or a missing position is filled. A measurement with its own step keeps
    // it.
    if (measurement.step.isEmpty()) measurement.step = step->second.name;
    if (!measurement.position) measurement.position = step->second.position;
  }
  measurement.takenAt = QDateTime::currentDateTimeUtc();
  if (RecordsState& state = recordsState(); state.writer) state.writer->AddMeasurement(runId, measurement);
  run->measurements.push_back(std::move(measurement));
}

void SetStep(const QString& runId, const QString& step, std::optional<double> position) {
  // A step is set only for an open run and replaces its earlier step.
  if (Open(runId) != nullptr) recordsState().steps[runId] = {step, position};
}

QString CurrentRunId() {
  const auto& stack = recordsState().runStack;
  // The innermost run is the last one begun that has not ended.
  return stack.empty() ? QString() : stack.back();
}

void RecordField(const QString& runId, const QString& name, const QString& value) {
  RunRecord* run = Open(runId);
  if (run == nullptr) return;
  bool replaced = false;
  // Every field with the name is given the new value. The writer is told of the field whether or
  // not it replaced one.
  for (RunField& field : run->fields) {
    if (field.name == name) {
      field.value = value;
      replaced = true;
    }
  }
  if (!replaced) run->fields.push_back({name, value});
  if (RecordsState& state = recordsState(); state.writer) state.writer->SetField(runId, {name, value});
}

void AttachToRun(const QString& runId, Attachment attachment) {
  RecordsState& state = recordsState();
  RunRecord* run = Open(runId);
  // An ended run is held in memory only if it is the last one ended.
  if (run == nullptr && state.lastEnded && state.lastEnded->id == runId) run = &*state.lastEnded;
  // A run of the past is in the database only.
  if (state.writer) state.writer->Attach(runId, attachment);
  if (run != nullptr) run->attachments.push_back(std::move(attachment));
}

void EndRun(const QString& runId, Outcome outcome, const QString& message) {
  RecordsState& state = recordsState();
  auto it = state.openRuns.find(runId);
  if (it == state.openRuns.end()) return;
  RunRecord run = std::move(it->second);
  state.openRuns.erase(it);
  state.steps.erase(runId);
  // The id is removed wherever it sits, so ending an outer run first leaves its inner runs on the
  // stack.
  std::erase(state.runStack, runId);
  run.endedAt = QDateTime::currentDateTimeUtc();
  run.outcome = outcome;
  run.message = message;
  // Only the end is sent here, since the earlier steps went to the writer as they came.
  if (state.writer) state.writer->EndRun(runId, run.endedAt, outcome, message);
  // This replaces any earlier last-ended run.
  state.lastEnded = std::move(run);
}

const RunRecord* KnownRun(const QString& runId) {
  if (const RunRecord* run = Open(runId)) return run;
  const RecordsState& state = recordsState();
  if (state.lastEnded && state.lastEnded->id == runId) return &*state.lastEnded;
  return nullptr;
}

bool FlushRecords(int timeoutMs) {
  RecordsState& state = recordsState();
  // With no writer there is nothing queued, so the result is true at once.
  return !state.writer || state.writer->Flush(timeoutMs);
}

std::optional<RunRecord> LoadRun(const QString& runId) {
  RecordsState& state = recordsState();
  // A database that takes nothing is not waited for: the run is in memory.
  if (state.writer && state.writer->Problem().isEmpty() && FlushRecords(2000)) {
    try {
      LocalStore store(state.databasePath, LocalStore::Access::kRead);
      if (std::optional<RunRecord> run = store.LoadRun(runId)) return run;
    } catch (const RecordsError&) {
    }
  }
  if (const RunRecord* run = KnownRun(runId)) return *run;
  return std::nullopt;
}

}  // namespace tavro
