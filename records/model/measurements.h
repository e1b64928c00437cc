#pragma once
// The shapes of measurement the procedures record: a reading against its
// limits (the verdict follows from them), a register written with the value
// it held before, a text.
#include <QString>
#include <optional>

#include "records/model/run_record.h"

namespace tavro {

// A reading; with both limits the verdict is pass when low <= value <= high.
Measurement Reading(const QString& step, const QString& name, double value, const QString& unit,
                    std::optional<double> low = std::nullopt, std::optional<double> high = std::nullopt,
                    std::optional<double> position = std::nullopt);

// "register <reg>": `previous` as the program last knew it, `value` written.
Measurement RegisterWritten(const QString& step, int reg, std::optional<double> previous, double value,
                            bool confirmed);

Measurement TextFact(const QString& step, const QString& name, const QString& text);

}  // namespace tavro
