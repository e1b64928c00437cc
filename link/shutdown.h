#pragma once
// The program is ending: "Exit", a close of the main window by any other
// means, or a quit signal. Set once and never cleared while the program
// runs, from any thread.
//
// Every long operation joins the shutdown by construction: WaitWithProgress
// returns at once, so a loop reaches its next checkpoint within one
// transaction; every loop, procedure and worker tests ShutdownRequested()
// beside its own stop condition; and messages go to standard error instead
// of modal boxes that nobody will dismiss.
namespace tavro {

void RequestShutdown();
bool ShutdownRequested();

// Tests only: the next test starts with a program that is not ending.
void ClearShutdownRequest();

}  // namespace tavro
