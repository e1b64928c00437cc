/*
 * Keeps the one ShellState, created at the first call and shared program-wide.
 */
#include "app/shell/shell_state.h"

namespace tavro {

ShellState& shellState() {
  static ShellState state;
  return state;
}

}  // namespace tavro
