/*
 * Carries out the strip's "Sync" and "Exit" for both links. "Sync" picks the link by which caption
 * reads "Stop", checking Modbus first. Both exits release a live HART monitor through its
 * Operations entry and then hand over to the connection's own exit.
 */
#include "app/dispatch/strip_operations.h"

#include "app/dispatch/operations.h"
#include "connection/control/exit_program.h"
#include "connection/control/link_objects.h"
#include "connection/control/link_state.h"
#include "connection/control/strip_buttons.h"
#include "connection/control/sync.h"
#include "link/shutdown.h"

namespace tavro {
namespace {

void ReleaseHartMonitor() {
  if (ShutdownRequested()) return;  // released when the end began
  const Operation& release = operations().release_hart_monitor;
  if (!linkState().hartMonitorStopped && release) release();
}

}  // namespace

void StripSync() {
  if (StripCaption(kModbusButton) == kCaptionStop) {
    ToggleSync();
  } else if (StripCaption(kHartButton) == kCaptionStop) {
    if (const Operation& sync = operations().hart_sync) sync();
  }
}

void StripExit() {
  ReleaseHartMonitor();
  ExitProgram();
}

void StripBeginExit() {
  ReleaseHartMonitor();
  BeginExit();
}

void StripResetLinkState() {
  const Operation& release = operations().release_hart_monitor;
  // Unlike the exits, this runs even while a shutdown is under way, and it also releases a stopped
  // monitor whose HART modem port is still open.
  if (release && (!linkState().hartMonitorStopped || hartModemPort().IsOpen())) release();
  ResetLinkStateForNewWindow();
}

}  // namespace tavro
