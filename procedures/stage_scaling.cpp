/*
 * Converts relative millimetres into each controller's units and command text.
 */
#include "procedures/stage_scaling.h"

namespace tavro {
namespace {

// relative x 10000 x (1 / per10000) in double, kept as a float, truncated.
int32_t Scaled(int32_t relative, double per10000) {
  // Relative 52 gives 52 x 10000 / 52 = 10000 pulses; relative 100 gives 19230.77, truncated to
  // 19230.
  const float product = static_cast<float>(relative * 10000.0 * (1.0 / per10000));
  return static_cast<int32_t>(product);
}

}  // namespace

int32_t PulsesFor6m(int32_t relative) { return Scaled(relative, 52.0); }

TargetWords TargetWords6m(int32_t relative) {
  const int32_t pulses = PulsesFor6m(relative);
  // 19230 pulses become high 1 and low 9230.
  return {static_cast<uint16_t>(pulses / 10000), static_cast<uint16_t>(pulses % 10000)};
}

TargetWords TargetWords4m(int32_t relative) {
  // Relative 123 gives 1230 tenths, sent as high 1 and low 230.
  const auto tenths = static_cast<uint16_t>(relative * 10);
  return {static_cast<uint16_t>(tenths / 1000), static_cast<uint16_t>(tenths % 1000)};
}

int32_t StepsFor2m(int32_t relative) { return Scaled(relative, 1400.0); }

std::string AsciiMoveCommand(int32_t steps) { return "@01X" + std::to_string(steps); }

}  // namespace tavro
