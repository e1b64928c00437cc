#pragma once
// The values a procedure reads from the running window's fields and
// choices, null-safe (widgets/window_controls.h, which also has the button
// captions): a run pumps events in its waits, and the window may be rebuilt
// or gone when it looks again.
#include <QString>
#include <cstdint>

#include "widgets/window_controls.h"

namespace tavro {

// Whole-number and floating-point values of fields; text that does not
// convert raises the conversion error, as the operator's typing would.
int32_t FieldInt(int field);
double FieldFloat(int field);

}  // namespace tavro
