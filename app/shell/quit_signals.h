#pragma once
// SIGINT, SIGTERM and SIGHUP (Ctrl+C in the terminal that started the tool,
// a logout, a service stop) end the program as "Exit" does, in every state:
// a loop on the stack stops at its next checkpoint, and the settings are
// saved when the window is destroyed, instead of the process ending on the
// spot. A second signal during that shutdown changes nothing.
#include <functional>

class QWidget;

namespace tavro {

// `onSignal` runs on the user-interface thread when a signal arrives; a
// later call replaces it.
void CloseOnQuitSignals(std::function<void()> onSignal);

// What a quit signal does to the main window: "Exit" (or, without a built
// window, its close), then the application's event loop is told to end.
void QuitProgram(QWidget& mainWindow);

}  // namespace tavro
