/*
 * Sends the echo acquisition's waits to the clock's sleep.
 */
#include "echo/quiet_wait.h"

#include "link/clock.h"

namespace tavro {

void QuietWait(int ms) { clock::Sleep(ms); }

}  // namespace tavro
