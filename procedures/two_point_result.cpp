/*
 * Pure arithmetic for the two-point calibration, with no I/O.
 */
#include "procedures/two_point_result.h"

namespace tavro {

TwoPointResult ComputeTwoPointResult(float high, float low, float highReading, float lowReading,
                                     float probeLength) {
  const float span = (high - low) / (highReading - lowReading);
  // High 1500, low 500 and readings 2000 and 1000 give span 1.0; with probe length 3000, (3000 -
  // 500) / 1 + 1000 = 3500, and 3550 once the 50 above 700 is added.
  float probeEnd = (probeLength - low) / span + lowReading;
  if (probeLength > 700) probeEnd = probeEnd + 50;
  return {span, probeEnd};
}

bool SlopeAcceptable(float slope) { return slope > 0.5f && slope < 1.5f; }

uint16_t DefaultProbeEndCount(int32_t probeLength) {
  // A probe length of 1000 gives 1100.001, truncated to 1100.
  return static_cast<uint16_t>(static_cast<int32_t>(static_cast<float>(probeLength) / 0.90909f));
}

}  // namespace tavro
