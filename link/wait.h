#pragma once
// WaitWithProgress: the pause of the polling and calibration loops. It keeps
// the window alive by running the application's event pump and shows activity
// by stepping the progress bar; both are hooks the application installs, so
// this floor stays free of widgets.
#include <chrono>
#include <functional>

namespace tavro {

using Hook = std::function<void()>;
using SteadyTime = std::chrono::steady_clock::time_point;

// Processes all pending user-interface events (handlers may run inside).
// User-interface thread only: the installed pump does nothing elsewhere.
void SetEventPump(Hook pump);
// Serves the window until `until`: each event (the operator's input
// included) is processed as soon as it comes, and the wait sleeps in
// between, so a request to the window is answered at once rather than at
// the next slice. Returns at `until` (or up to a millisecond before it:
// the caller sleeps the rest), or later when a handler it ran was still
// running then. Without one installed, or on another thread, the
// waits simply sleep.
using EventWait = std::function<void(SteadyTime until)>;
void SetEventWait(EventWait wait);
// Advances the progress bar by one, back to its minimum at its maximum.
// The bar is a widget: from another thread the installed step is handed
// over to the user-interface thread without waiting.
void SetProgressStep(Hook step);

void PumpEvents();
void StepProgress();

// Lasts `ms` (scaled) and what its hooks take, in slices of 10 ms: each
// pumps events at its start and steps the progress at its end; a
// remainder under 10 ms is pumped, without a step. With an event wait
// installed the window is served throughout, and the slices' steps run in
// batches at about the screen's pace, none before it is due, after one
// pump for the batch (the thread sleeps in between rather than waking a
// hundred times a second). Returns at once when the program is ending (link/shutdown.h).
void WaitWithProgress(int ms);

// The window stays alive in the middle of an exchange too: a read waiting
// for its reply's silence and a plain sleep between two commands run the
// quiet pump. It serves every event except the operator's input (which
// waits for the next WaitWithProgress) as soon as it comes, and while it
// runs the window holds back its timers' ticks and its message boxes, so
// nothing starts an exchange on a line in the middle of another one and no
// box's own loop holds the exchange. The timings of the line are those of
// a blocking read: the pump only fills the waits.
//
// The pump serves the window until `until` and returns sooner when
// `lineFd` has bytes to read or `wakeFd` is signalled (each -1 for none),
// so that a read wakes on whichever comes first, its bytes or an event for
// the window. It may return a millisecond or so before `until`; the caller
// waits out the rest. With `until` in the past it processes what is
// pending and returns.
// The pump belongs to the thread that installs it (the user-interface
// thread): waits on any other thread block without pumping.
using QuietPump = std::function<void(int lineFd, int wakeFd, SteadyTime until)>;
void SetQuietPump(QuietPump pump);
// The quiet pump when the calling thread is the one it belongs to, else
// nothing.
QuietPump QuietPumpHere();
// What is pending now, quietly.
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
// Runs on the thread whose outermost LineWait just ended: what was held
// for the end of the exchange may go now.
void SetLineWaitEnded(Hook ended);

// Pumps quietly until `deadline` (or at once when the program is ending),
// waking for each event for the window as it comes.
void SleepPumpingQuietly(SteadyTime deadline);

}  // namespace tavro
