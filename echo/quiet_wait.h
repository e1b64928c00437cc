#pragma once
// The waits of the echo acquisition. The operator stays out while it runs
// (no clicks or keys are taken), but the window repaints and its timers
// run, so the progress bar moves and the window does not look hung. Scaled
// by the clock's time scale; ends at once when the program is ending.
namespace tavro {

void QuietWait(int ms);

}  // namespace tavro
