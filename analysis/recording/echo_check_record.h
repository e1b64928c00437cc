#pragma once
// An echo check as a step of the unit's run: each of its measurements a
// reading with its limits and verdict. A check that could not be made is
// one failed fact naming why.
#include <QString>

#include "analysis/model/echo_check.h"

namespace tavro {

inline constexpr char kEchoCheckStep[] = "echo check";

void RecordEchoCheck(const QString& runId, const EchoCheck& check, const QString& step = kEchoCheckStep);

}  // namespace tavro
