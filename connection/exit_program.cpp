#include "connection/exit_program.h"

#include <QWidget>

#include "connection/hart_branch.h"
#include "connection/link_objects.h"
#include "connection/link_state.h"
#include "link/shutdown.h"
#include "widgets/main_window_handles.h"

namespace tavro {

void BeginExit() {
  if (ShutdownRequested()) return;  // a second signal or close changes nothing
  if (!hartMonitorStopped && hartBranch().releaseMonitorOnExit) {
    hartBranch().releaseMonitorOnExit();
  }
  modbusSyncActive = false;
  RequestShutdown();
  // Only the user-interface thread makes requests on the Modbus link, and it
  // is in no transaction while it handles this: a loop below us finds the
  // link closed at its next checkpoint and returns. The HART monitor was
  // released above and ends when its port closes.
  transmitterLink().Close();
  hartModemPort().Close();
}

void ExitProgram() {
  BeginExit();
  // Closing only hides the window: a monitor loop may still be on the stack
  // below this handler, and the window is destroyed after it has returned.
  if (ClickableLabel* exitCaption = MainWindow().strip_buttons[kExitButton]) {
    exitCaption->window()->close();
  }
}

}  // namespace tavro
