#include "connection/control/link_state.h"

#include "connection/control/link_objects.h"

namespace tavro {

bool modbusSyncActive = false;
bool commSettingsChanged = false;
bool hartMonitorStopped = true;
unsigned consecutiveFailures = 0;

void ResetLinkStateForNewWindow() {
  modbusSyncActive = false;
  transmitterLink().Close();
}

}  // namespace tavro
