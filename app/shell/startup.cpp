#include "app/shell/startup.h"

#include <QApplication>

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
  SetEventPump(OnlyOnUiThread([] { QCoreApplication::processEvents(); }));
  SetProgressStep(HandedToUiThread([] { StepProgressBar(); }));
}

}  // namespace tavro
