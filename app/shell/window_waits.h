#pragma once
// The waits of link/wait.h on Qt's event loop: they sleep in the loop
// itself, so an event for the window (a repaint, a request from the
// accessibility bus, a message from a worker) is served the moment it
// comes, and the line's bytes, a signalled descriptor or the wait's end
// wake them as well. Nothing wakes them on a fixed slice.
#include "link/wait.h"

namespace tavro {

// Every event, the operator's input included, until `until`.
void ServeWindowUntil(SteadyTime until);

// Every event but the operator's input until `until`, or until `lineFd`
// has bytes to read or `wakeFd` is signalled (-1: none).
void ServeWindowQuietly(int lineFd, int wakeFd, SteadyTime until);

// Where an exchange has ended (link/wait.h's SetLineWaitEnded): the input
// it held goes at the loop's next round, and so do the messages it held.
// The loop is woken for it: a wake-up the quiet pump took, holding the
// input back, is spent, and the input would otherwise wait for the next
// event of any kind.
void AfterExchange();

}  // namespace tavro
