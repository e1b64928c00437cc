#pragma once
// What start-up sets up before the first window: the message box, the event
// pump and progress step of the waits, the fonts, the default font.

namespace tavro {

void InstallApplicationHooks();

// The waits' service of the window (link/wait.h): the quiet pump inside
// exchanges (every event but the operator's input, as it comes), the event
// wait of WaitWithProgress, and the messages held for an exchange's end.
// Installed from the user-interface thread, to which they then belong.
void InstallQuietPump();
// Takes them away again (tests).
void RemoveQuietPump();

}  // namespace tavro
