#pragma once
// One correction of a current output's DAC value from a meter reading.
#include <array>
#include <cstdint>

namespace tavro {

// Steps by error band; band 0 is "within Accuracy" and is never written.
inline constexpr std::array<uint16_t, 9> dac_steps{1, 3, 20, 50, 220, 250, 300, 500, 800};

// The band of the error |(|measured|) - target| (the sign of the reading
// does not count, so reversed leads read right); 0 when the error is within
// `accuracy`. Otherwise the DAC value moves by the band's step, down when
// the current is too high, held within 0 to 65535. Single precision throughout: a reading of 3.2 at
// 4.0 mA is exactly on the 0.8 bound.
int DacStep(float accuracy, float target, float measured, uint16_t& dac);

}  // namespace tavro
