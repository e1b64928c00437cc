#pragma once
// The two-point span calibration ("Calibration"/"Stop" of button 5): raw
// readings at the Low Point and the High Point give the span in mm per
// count, from which the probe end count follows.
namespace tavro {

void TwoPointCalibration();
void RunTwoPointCalibration();

// Logs and writes span, probe end count, low reference and the probe
// length (also as Min Level), then commits. Distances in mm. False, after a
// message naming the register, when a write stayed unanswered.
bool WriteTwoPointResult(float high, float low, float highReading, float lowReading);

}  // namespace tavro
