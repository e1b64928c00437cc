#pragma once
// Table positions as each controller wants them. `relative` is the target
// distance minus the motor offset, whole millimetres, signed.
#include <cstdint>
#include <string>

namespace tavro {

// The two target registers 271 (high part) and 272 (low part), as sent.
struct TargetWords {
  uint16_t high;
  uint16_t low;
  bool operator==(const TargetWords&) const = default;
};

// 6 m servo drive: 10000 pulses per 52 mm. The product is rounded to single
// precision before it is truncated, as the drive's makers did it.
int32_t PulsesFor6m(int32_t relative);
// Pulses split at 10000 (truncating toward zero), each half a 16-bit word.
TargetWords TargetWords6m(int32_t relative);

// 4 m servo drive: tenths of a millimetre as an unsigned 16-bit value, split
// at 1000.
TargetWords TargetWords4m(int32_t relative);

// 2 m ASCII controller: 10000 steps per 1400 mm, rounded and truncated as
// on the 6 m table.
int32_t StepsFor2m(int32_t relative);
// "@01X<steps>" without its carriage return.
std::string AsciiMoveCommand(int32_t steps);

}  // namespace tavro
