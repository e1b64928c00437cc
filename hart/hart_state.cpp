/*
 * Holds the one HART state and returns it to its start state.
 */
#include "hart/hart_state.h"

#include "hart/hart_link.h"
#include "hart/window_printer.h"

namespace tavro {

void HartState::Reset() {
  StopHartMonitor();
  CloseHartPort();
  master = HartMaster{};
  // A fresh HartMaster has an empty printer; without this line nothing would be logged.
  master.printer = WindowPrinter();
  reloadParameters = true;
}

HartState& hartState() {
  static HartState state;
  // Runs only on the first call, so the printer is wired before the state is first used.
  static const bool wired = (state.master.printer = WindowPrinter(), true);
  (void)wired;
  return state;
}

}  // namespace tavro
