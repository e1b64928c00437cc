#pragma once
// The procedures' runs in the records. A ProcedureRecord lives from a
// run's start to its end: it begins the run with the unit, the station's
// instruments and, inside the one-button run, that run as its parent; a run
// left without End (a field that does not convert, read at a checkpoint)
// ends as an error. The one-button run's own record spans its chain and
// ends with the QC test's verdict, or with what ended the chain.
#include <QString>
#include <optional>
#include <string>

#include "procedures/meter_port.h"
#include "records/model/measurements.h"
#include "records/model/run_record.h"

namespace tavro {

class ProcedureRecord {
 public:
  ProcedureRecord(RunKind kind, bool usesMeter);
  ~ProcedureRecord();
  ProcedureRecord(const ProcedureRecord&) = delete;
  ProcedureRecord& operator=(const ProcedureRecord&) = delete;

  const QString& id() const { return id_; }
  void End(Outcome outcome, const QString& message = {});
  // Ends a run that did not complete: stopped when `stopped`, else an error
  // with the last line of the log (what the run said last).
  void EndFailed(bool stopped);

  // The innermost record going on; null when none.
  static ProcedureRecord* Innermost();

 private:
  QString id_;
  RunKind kind_;
  bool ended_ = false;
  ProcedureRecord* outer_;
};

class OneButtonRecord {
 public:
  // Begins the one-button run's record when that run is going on and has
  // none yet.
  OneButtonRecord();
  ~OneButtonRecord();
  OneButtonRecord(const OneButtonRecord&) = delete;
  OneButtonRecord& operator=(const OneButtonRecord&) = delete;

 private:
  QString id_;
};

// A measurement into the innermost procedure's run.
void RecordStep(Measurement measurement);
void SetRecordStep(const QString& step, std::optional<double> position = std::nullopt);
void RecordRunField(const QString& name, const QString& value);
// Millimetres per count of two reference points, within 0.5 to 1.5 (both
// ends excluded).
void RecordSlope(float slope);

// The meter's answer to "*IDN?" on its port, asked once per port name while
// it answers (after its set-up, a plain 300 ms pause and a read).
void IdentifyMeter(MeterPort& meter, const QString& portName);

}  // namespace tavro
