#pragma once
// WaitWithProgress: the pause of the polling and calibration loops. It keeps
// the window alive by running the application's event pump and shows activity
// by stepping the progress bar; both are hooks the application installs, so
// this floor stays free of widgets.
#include <functional>

namespace tavro {

using Hook = std::function<void()>;

// Processes all pending user-interface events (handlers may run inside).
// User-interface thread only: the installed pump does nothing elsewhere.
void SetEventPump(Hook pump);
// Advances the progress bar by one, back to its minimum at its maximum.
// The bar is a widget: from another thread the installed step is handed
// over to the user-interface thread without waiting.
void SetProgressStep(Hook step);

void PumpEvents();
void StepProgress();

// Repeats ms / 10 times: pump events, sleep 10 ms (scaled), step progress.
// Returns at once when the program is ending (link/shutdown.h).
void WaitWithProgress(int ms);

}  // namespace tavro
