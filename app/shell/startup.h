#pragma once
// What start-up sets up before the first window: the message box, the event
// pump and progress step of the waits, the fonts, the default font.

namespace tavro {

void InstallApplicationHooks();

// The quiet pump of the waits inside exchanges (link/wait.h): every pending
// event but the operator's input. Installed from the user-interface thread,
// to which it then belongs.
void InstallQuietPump();

}  // namespace tavro
