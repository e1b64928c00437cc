#include "procedures/dac_step.h"

#include <algorithm>
#include <cmath>

namespace tavro {

int DacStep(float accuracy, float target, float measured, uint16_t& dac) {
  const std::array<float, 8> dac_thresholds{accuracy, 0.005f, 0.01f, 0.1f, 0.5f, 0.8f, 1.0f, 1.5f};
  const float magnitude = std::fabs(measured);
  const float error = std::fabs(magnitude - target);
  if (error < accuracy) return 0;
  // The first bound not exceeded, in table order (an Accuracy above 0.005
  // makes the bounds unsorted; table order still decides).
  int band = 8;
  for (int k = 0; k < 8; ++k) {
    if (error <= dac_thresholds[static_cast<size_t>(k)]) {
      band = k;
      break;
    }
  }
  // Held at the ends of the DAC's range: a step across 0 or 65535 would
  // wrap to the other end and drive the output to its opposite extreme.
  const int32_t step = dac_steps[static_cast<size_t>(band)];
  const int32_t moved = magnitude > target ? dac - step : dac + step;
  dac = static_cast<uint16_t>(std::clamp<int32_t>(moved, 0, 0xFFFF));
  return band;
}

}  // namespace tavro
