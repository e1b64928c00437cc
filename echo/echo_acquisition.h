#pragma once
// Reading a window of echo samples into a curve and plotting it. Used by
// "Get ADC", by the monitor logging and by the one-button run's echo check;
// the echo line must be open.
#include <functional>

namespace tavro {

// Begin, 500 ms, then chunks of 400 samples, each tried up to five times
// and followed by 50 ms and a step of the progress bar, then end and the
// plot. A chunk that fails five times shows "ADC Reading Error" and ends
// the acquisition (end is still sent, earlier chunks stay, nothing is
// plotted). A window that leaves the curve is refused with "ADC Range Error"
// before anything is sent. False unless the whole window was read.
// With `stopped`, the operator's clicks are taken after each chunk (the
// window's timers still wait) and the acquisition ends, with end sent and
// nothing shown, once it tells so.
bool AcquireEcho(int curve, int firstIndex, int count, const std::function<bool()>& stopped = {});

}  // namespace tavro
