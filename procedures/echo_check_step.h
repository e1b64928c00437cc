#pragma once
// The echo check at the end of the one-button run: with a golden curve
// beside the applied recipe (RECIPES/<model>.golden), the unit's curve is
// fetched in the golden curve's window, checked, recorded as the run's
// "echo check" step and kept with the run as its reference curve. Without
// a recipe or a golden curve the step is recorded as skipped, with why.
#include <QString>
#include <optional>

#include "analysis/model/golden_curve.h"
#include "records/model/run_record.h"

namespace tavro {

struct EchoStepOutcome {
  // Nothing when skipped; else pass, fail (the unit failed a measurement)
  // or error (the check could not be made).
  std::optional<Outcome> outcome;
  QString message;
};

EchoStepOutcome RunEchoCheckStep(const QString& runId);

// Curve 0 read in [firstIndex, firstIndex + count) as "Get ADC" reads it:
// the Modbus link dropped, the echo line open for the read only, the row's
// fields naming the window so the chart frames what was read. Nothing when
// the window leaves the curve or the read failed (its message shown).
std::optional<EchoCurve> FetchEchoCurve(int64_t firstIndex, int64_t count);

}  // namespace tavro
