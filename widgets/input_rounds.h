#pragma once
// When the window takes the operator's input. A click or key waits in the
// platform's queue while the user-interface thread is busy or inside an
// exchange (link/wait.h), and is delivered when the thread next serves
// input; a caption that changed meanwhile was not on the screen when that
// input was made. The thread serves input in each round of its event loop
// outside an exchange.
#include <chrono>
#include <cstdint>

namespace tavro {

// The count of times the waiting input was served so far.
uint64_t InputRound();

// Whether input delivered now may have been made before a change that
// happened in round `changedIn`: no input was served since the change, or
// it was served too recently for anyone to have seen the change and
// answered it (the change is painted when input is next served).
bool MadeBeforeChangeShowed(uint64_t changedIn);

// A full pump has just delivered the waiting input (the event pump calls
// this; the event loop's sleeps are counted by themselves).
void InputServed();

// Counts the user-interface thread's event loop's sleeps from now on;
// from that thread, once its event dispatcher exists. Repeated calls add
// nothing.
void CountInputRounds();

}  // namespace tavro
