#pragma once
// A message box runs a loop of its own until the operator answers it.
// Opened inside an exchange's quiet pump (a worker's message handed over,
// or one a served handler shows), that loop would hold the exchange, the
// window's timer ticks and everything behind them until someone presses
// OK: overnight, the monitor log would log nothing. Such a message is held
// and shown once the exchange is over; messages keep their order.
#include "link/message_box.h"

namespace tavro {

// `show` on the user-interface thread, except inside an exchange (or while
// earlier messages wait): then the message is held.
MessageHandler HeldDuringExchanges(MessageHandler show);

// Run where an exchange has ended (link/wait.h's SetLineWaitEnded): the
// held messages are shown from the event loop, outside any exchange.
void ShowHeldMessagesLater();

}  // namespace tavro
