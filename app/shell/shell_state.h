#pragma once
// Program-wide state of the application shell.
namespace tavro {

struct ShellState {
  // True once an access code has been accepted: the main window is built in
  // its engineering layout from then on, until the program ends.
  bool engineering_mode = false;

  // As at start.
  void Reset() { *this = ShellState{}; }
};

ShellState& shellState();

}  // namespace tavro
