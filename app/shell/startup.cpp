#include "app/shell/startup.h"

#include <QApplication>
#include <QEventLoop>

#include "app/shell/modal_message.h"
#include "app/shell/ui_thread.h"
#include "app/shell/window_waits.h"
#include "link/message_box.h"
#include "link/wait.h"
#include "widgets/fonts.h"
#include "widgets/input_rounds.h"
#include "widgets/main_window_handles.h"

namespace tavro {

void InstallApplicationHooks() {
  InstallFonts();
  SetMessageHandler(HandedToUiThread(ShowModalMessage));
  SetEventPump(OnlyOnUiThread([] {
    QCoreApplication::processEvents();
    InputServed();
  }));
  InstallQuietPump();
  SetProgressStep(HandedToUiThread([] { StepProgressBar(); }));
}

void InstallQuietPump() {
  CountInputRounds();
  SetQuietPump(ServeWindowQuietly);
  SetEventWait(OnlyOnUiThread(ServeWindowUntil));
  SetLineWaitEnded(AfterExchange);
}

void RemoveQuietPump() {
  SetQuietPump(nullptr);
  SetEventWait(nullptr);
  SetLineWaitEnded(nullptr);
}

}  // namespace tavro
