#pragma once
// The view button of a curve: "Original" (its window), "Shift Peak" (from
// the transmitter's shift reference to the window's end) and "Clear".
namespace tavro {

void CycleEchoView(int curve);

// Back to "Original", as a new acquisition of the curve starts.
void ResetEchoView(int curve);

}  // namespace tavro
