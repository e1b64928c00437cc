#pragma once
// "Exit", and every other way the program ends (a close of the main window
// by the window manager, a quit signal): a running Modbus monitor loop is
// told to end, the shutdown is requested (waits end, loops stop at their next
// checkpoint), the transmitter's lines are closed and the main window is
// closed; the program ends once the
// handlers on the stack have returned, and destroying the window saves the
// settings. The strip's handler (in app/) first releases a running HART
// monitor thread, which the HART subsystem owns.
namespace tavro {

// Everything but the close: for a window that is closing already.
void BeginExit();

void ExitProgram();

}  // namespace tavro
