#pragma once
// The waits of the echo acquisition: the plain sleeps of the clock, which
// keep the window painting while the operator's input and the timers' ticks
// wait (link/clock.h), so nothing else reaches the line between its
// requests. Scaled by the clock's time scale; ends at once when the program
// is ending.
namespace tavro {

void QuietWait(int ms);

}  // namespace tavro
