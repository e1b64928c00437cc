#pragma once
// The decisions of the current calibration: its states in order, what
// follows each, which DAC registers an output uses.
#include <cstdint>

namespace tavro {

enum class CurrentCalState {
  kEnterCalMode = 1,  // 4272-4274 := 1
  kForce4mA = 2,      // forced current 4.0 mA
  kTrim4mA = 3,       // correct the 4 mA DAC value until within Accuracy
  kForce20mA = 4,     // forced current 20.0 mA
  kTrim20mA = 5,      // correct the 20 mA DAC value
  kFinish = 6,        // leave calibration mode, commit
};

inline constexpr int kMaxCalIterations = 60;

// The state after one iteration; `band` is what DacStep gave in a trim state
// (0: within Accuracy, move on), ignored elsewhere. kFinish ends the run.
CurrentCalState NextCurrentCalState(CurrentCalState state, int band);

struct DacRegisters {
  uint16_t at4mA;
  uint16_t at20mA;
};
// "Output Select" 0 is output 1; anything else, no selection too, output 2.
DacRegisters DacRegistersFor(int outputSelection);

}  // namespace tavro
