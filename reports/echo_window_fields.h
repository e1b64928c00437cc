#pragma once
// The echo windows the workbooks take: curve c's "(c+1)Start Addr" (field
// 76 + c) and "Data Length" (field 79 + c), empty meaning 0, clipped to
// the samples a curve holds. (The acquisition's own reading of the fields,
// EchoFieldWindow, takes an empty field for an empty window.)
#include "echo/echo_plot.h"

namespace tavro {

// Reads the two fields of `curve` (raises the conversion error for text
// that is not a number).
FieldWindow EchoWindowFields(int curve);

// The part of [first, first + count) inside a curve of `length` samples.
FieldWindow ClipToCurve(FieldWindow window, int length);

}  // namespace tavro
