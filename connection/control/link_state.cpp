/*
 * One LinkState for the program, built on first use. Reset returns it and both lines to their
 * starting state, while the new-window reset only stops the Modbus monitor and closes its link.
 */
#include "connection/control/link_state.h"

#include "connection/control/link_objects.h"
#include "connection/parameters/write_parameters.h"

namespace tavro {

LinkState& linkState() {
  static LinkState state;
  return state;
}

void LinkState::Reset() {
  *this = LinkState{};
  transmitterLink().Close();
  hartModemPort().Close();
  pendingParameters() = PendingParameters{};
}

void ResetLinkStateForNewWindow() {
  // The HART port and the failure count are left as they are.
  linkState().modbusSyncActive = false;
  transmitterLink().Close();
}

}  // namespace tavro
