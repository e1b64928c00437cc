#include "analysis/recording/echo_check_record.h"

#include "records/model/measurements.h"
#include "records/recorder/recorder.h"

namespace tavro {

void RecordEchoCheck(const QString& runId, const EchoCheck& check, const QString& step) {
  SetStep(runId, step);
  if (!check.error.isEmpty()) {
    Measurement m = TextFact(step, QStringLiteral("echo check"), check.error);
    m.verdict = Verdict::kFail;
    RecordMeasurement(runId, m);
    return;
  }
  for (const EchoCheckMeasurement& c : check.measurements) {
    if (c.value) {
      RecordMeasurement(runId, Reading(step, c.name, *c.value, c.unit, c.low, c.high));
      continue;
    }
    // A missing echo has no value to stand against its limits; a
    // measurement not made has no verdict.
    Measurement m = TextFact(step, c.name, c.text);
    m.unit = c.unit;
    m.low = c.low;
    m.high = c.high;
    m.verdict = c.pass ? Verdict::kNone : Verdict::kFail;
    RecordMeasurement(runId, m);
  }
}

}  // namespace tavro
