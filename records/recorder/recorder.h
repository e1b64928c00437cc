#pragma once
// What the procedures and the transmitter writes call to record their runs,
// on the user-interface thread. Each call returns at once: the run is kept
// in memory and handed to the writer thread, which commits each step as it
// comes. Without open records (no database, or tests that open none) the
// runs are still kept in memory, so the report of a run can be made from
// its record.
#include <QString>
#include <optional>

#include "records/model/measurements.h"
#include "records/model/run_record.h"

namespace tavro {

struct RunStart {
  RunKind kind;
  UnitIdentity unit;
  Instruments instruments;
  QString parentId;  // the one-button run it runs in
};

// The new run's id.
QString BeginRun(const RunStart& start);
// Numbers the measurement (seq) and stamps it now. Without a step (or a
// position) of its own it takes the run's step of the moment.
void RecordMeasurement(const QString& runId, Measurement measurement);
// The step the run's next measurements belong to ("position 3" at 1050 mm).
void SetStep(const QString& runId, const QString& step, std::optional<double> position = std::nullopt);
void RecordField(const QString& runId, const QString& name, const QString& value);
// To a run going on or to one of the past (which then goes to the server
// again, with it).
void AttachToRun(const QString& runId, Attachment attachment);
void EndRun(const QString& runId, Outcome outcome, const QString& message = {});

// The innermost run going on (a procedure inside the one-button run); empty
// when none. What the transmitter writes and readings of the moment belong to.
QString CurrentRunId();

// A run going on, or the last one ended; null when neither.
const RunRecord* KnownRun(const QString& runId);

// The run as the database holds it (after the queued steps are committed);
// from memory when the database cannot give it; empty when unknown.
std::optional<RunRecord> LoadRun(const QString& runId);

// Waits up to `timeoutMs` for the writer to commit what is queued.
bool FlushRecords(int timeoutMs);

}  // namespace tavro
