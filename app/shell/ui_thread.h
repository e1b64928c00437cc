#pragma once
// The message box, the event pump and the progress step touch widgets, so
// they belong to the user-interface thread; link/ calls them from wherever it
// runs, and the HART monitor runs link/ code on a thread of its own. The
// hooks start-up installs are wrapped here: a message or a progress step
// from another thread is handed over to the user-interface thread without
// waiting for it (a worker that waited would deadlock against a
// user-interface thread that is ending it), and the pump does nothing there
// (another thread has no window events to process).
#include "link/message_box.h"
#include "link/wait.h"

namespace tavro {

bool OnUiThread();

MessageHandler HandedToUiThread(MessageHandler show);
Hook HandedToUiThread(Hook step);
Hook OnlyOnUiThread(Hook pump);

}  // namespace tavro
