#pragma once
// Reading a window of echo samples into a curve and plotting it. Used by
// "Get ADC" and by the monitor logging; the echo line must be open.
namespace tavro {

// Begin, 500 ms, then chunks of 400 samples, each tried up to five times
// and followed by 50 ms and a step of the progress bar, then end and the
// plot. A chunk that fails five times shows "ADC Reading Error" and ends
// the acquisition (end is still sent, earlier chunks stay, nothing is
// plotted). A window that leaves the curve is refused with "ADC Range Error"
// before anything is sent. False unless the whole window was read.
bool AcquireEcho(int curve, int firstIndex, int count);

}  // namespace tavro
