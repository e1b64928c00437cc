/*
 * Stateless decisions of the current calibration: the transition from each state to the next, and
 * the pair of DAC registers for an output selection.
 */
#include "procedures/current_cal_states.h"

#include "link/register_map.h"

namespace tavro {

CurrentCalState NextCurrentCalState(CurrentCalState state, int band) {
  switch (state) {
    case CurrentCalState::kEnterCalMode: return CurrentCalState::kForce4mA;
    case CurrentCalState::kForce4mA: return CurrentCalState::kTrim4mA;
    // A trim state repeats until DacStep reports band 0; for example, band 2 at kTrim4mA returns
    // kTrim4mA again.
    case CurrentCalState::kTrim4mA: return band == 0 ? CurrentCalState::kForce20mA : state;
    case CurrentCalState::kForce20mA: return CurrentCalState::kTrim20mA;
    case CurrentCalState::kTrim20mA: return band == 0 ? CurrentCalState::kFinish : state;
    case CurrentCalState::kFinish: return state;
  }
  return state;
}

DacRegisters DacRegistersFor(int outputSelection) {
  // Any other selection, such as 1 or -1, gives dac + 2 and dac + 3.
  if (outputSelection == 0) return {reg::dac, static_cast<uint16_t>(reg::dac + 1)};
  return {static_cast<uint16_t>(reg::dac + 2), static_cast<uint16_t>(reg::dac + 3)};
}

}  // namespace tavro
