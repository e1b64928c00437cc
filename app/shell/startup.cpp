/*
 * Installs the program's hooks for the link layer's message box, waits and progress step, each
 * wrapped so that it reaches widgets only on the user-interface thread.
 */
#include "app/shell/startup.h"

#include <QApplication>
#include <QEventLoop>

#include "app/shell/modal_message.h"
#include "app/shell/ui_thread.h"
#include "link/message_box.h"
#include "link/wait.h"
#include "widgets/fonts.h"
#include "widgets/main_window_handles.h"

namespace tavro {

void InstallApplicationHooks() {
  InstallFonts();
  SetMessageHandler(HandedToUiThread(ShowModalMessage));
  // A call from another thread does nothing.
  SetEventPump(OnlyOnUiThread([] { QCoreApplication::processEvents(); }));
  InstallQuietPump();
  SetProgressStep(HandedToUiThread([] { StepProgressBar(); }));
}

void InstallQuietPump() {
  SetQuietPump([] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
}

}  // namespace tavro
