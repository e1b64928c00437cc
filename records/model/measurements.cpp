/*
 * Builds a Measurement for each of three shapes. Each sets only the members its shape has, and the
 * rest keep Measurement's defaults.
 */
#include "records/model/measurements.h"

namespace tavro {

Measurement Reading(const QString& step, const QString& name, double value, const QString& unit,
                    std::optional<double> low, std::optional<double> high, std::optional<double> position) {
  Measurement m;
  m.step = step;
  m.name = name;
  m.value = value;
  m.unit = unit;
  m.low = low;
  m.high = high;
  m.position = position;
  // With no limit the verdict is left unset. With one limit only that side is checked, and both
  // bounds are inclusive. Example: low 4, high 20: 20 passes and 20.01 fails.
  if (low || high) {
    const bool within = (!low || value >= *low) && (!high || value <= *high);
    m.verdict = within ? Verdict::kPass : Verdict::kFail;
  }
  return m;
}

Measurement RegisterWritten(const QString& step, int reg, std::optional<double> previous, double value,
                            bool confirmed) {
  Measurement m;
  m.step = step;
  m.name = QStringLiteral("register %1").arg(reg);
  m.value = value;
  m.previous = previous;
  // The verdict and the text both follow `confirmed`, so they cannot disagree.
  m.verdict = confirmed ? Verdict::kPass : Verdict::kFail;
  m.text = confirmed ? QStringLiteral("written") : QStringLiteral("not confirmed by the transmitter");
  return m;
}

Measurement TextFact(const QString& step, const QString& name, const QString& text) {
  Measurement m;
  m.step = step;
  m.name = name;
  m.text = text;
  return m;
}

}  // namespace tavro
