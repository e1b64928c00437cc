/*
 * Keeps one program-wide echo state, made on first use; Reset zeroes every array, restores the
 * Original views and closes the echo line.
 */
#include "echo/echo_state.h"

namespace tavro {

void EchoState::Reset() {
  for (auto& curve : EchoSamples) curve.fill(0);
  EchoShift.fill(0);
  EchoMarkers.fill(0);
  echoCurveIndex = 0;
  accumulateCurve0 = false;
  echoViewMode.fill(kViewOriginal);
  labelOffset.fill(0);
  EchoPort.Close();
}

EchoState& echoState() {
  static EchoState state;
  return state;
}

}  // namespace tavro
