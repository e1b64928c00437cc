#pragma once
// WaitWithProgress: the pause of the polling and calibration loops. It keeps
// the window alive by running the application's event pump and shows activity
// by stepping the progress bar; both are hooks the application installs, so
// this floor stays free of widgets.
#include <chrono>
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

// The window stays alive in the middle of an exchange too: a read waiting
// for its reply's silence and a plain sleep between two commands run the
// quiet pump every few milliseconds. It processes every pending event
// except the operator's input (which waits for the next WaitWithProgress),
// and while it runs the window holds back its timers' ticks, so nothing
// starts an exchange on a line in the middle of another one. The timings of
// the line are those of a blocking read: the pump only fills the waits.
// The pump belongs to the thread that installs it (the user-interface
// thread): waits on any other thread block without pumping.
void SetQuietPump(Hook pump);
// The quiet pump when the calling thread is the one it belongs to, else
// nothing.
Hook QuietPumpHere();
void PumpQuietly();

// Marks an exchange or plain sleep in progress on this thread for as long
// as it lives; nestable.
class LineWait {
 public:
  LineWait();
  ~LineWait();
  LineWait(const LineWait&) = delete;
  LineWait& operator=(const LineWait&) = delete;
};
// True while the calling thread is inside a LineWait (on the user-interface
// thread the window's timers hold their ticks until it ends).
bool LineWaitInProgress();

// Pumps quietly every `sliceMs` until `deadline` (or at once when the
// program is ending); the sleep between pumps is cut short by the deadline.
void SleepPumpingQuietly(std::chrono::steady_clock::time_point deadline, int sliceMs = 10);

}  // namespace tavro
