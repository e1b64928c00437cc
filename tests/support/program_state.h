#pragma once
// The program-wide state of every subsystem, as at start: each folder's
// state object is reset, the lines are closed, the wiring is the window's
// own. Tests that build windows start and end with it.
namespace tavro::test {

void ResetProgramState();

}  // namespace tavro::test
