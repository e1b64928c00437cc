#pragma once
// Where the HART master prints in the running tool: the log box of the
// window and the process's standard output. Apart from the master so that
// its frames and parsers need no window.
#include "hart/hart_master.h"

namespace tavro {

// The log box of the running window (from another thread, handed over to
// the user-interface thread) and stdout.
HartPrinter WindowPrinter();

}  // namespace tavro
