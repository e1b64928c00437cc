#include "connection/control/exit_program.h"

#include <QWidget>

#include "connection/control/link_objects.h"
#include "connection/control/link_state.h"
#include "link/shutdown.h"
#include "widgets/main_window_handles.h"

namespace tavro {

void BeginExit() {
  if (ShutdownRequested()) return;  // a second signal or close changes nothing
  linkState().modbusSyncActive = false;
  RequestShutdown();
  // Only the user-interface thread makes requests on the Modbus link, and it
  // is in no transaction while it handles this: a loop below us finds the
  // link closed at its next checkpoint and returns. A HART monitor thread
  // was released by the strip's handler first and ends when its port closes.
  transmitterLink().Close();
  hartModemPort().Close();
}

void ExitProgram() {
  BeginExit();
  // Closing only hides the window: a monitor loop may still be on the stack
  // below this handler, and the window is destroyed after it has returned.
  if (ClickableLabel* exitCaption = mainWindow().strip_buttons[kExitButton]) {
    exitCaption->window()->close();
  }
}

}  // namespace tavro
