#pragma once
// The two-point calibration's arithmetic: millimetres per count from two
// reference points, and the count expected at the probe end.
#include <cstdint>

namespace tavro {

struct TwoPointResult {
  float span;      // mm per count
  float probeEnd;  // count at the probe end
};

// Probe lengths above 700 mm get 50 counts more at the end.
TwoPointResult ComputeTwoPointResult(float high, float low, float highReading, float lowReading,
                                     float probeLength);

// Counts per millimetre must lie strictly between 0.5 and 1.5.
bool SlopeAcceptable(float slope);

// The probe end count written when the slope is out of range.
uint16_t DefaultProbeEndCount(int32_t probeLength);

}  // namespace tavro
