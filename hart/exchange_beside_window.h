#pragma once
// One exchange of the HART write-all, run on a thread of its own while the
// user-interface thread waits here. An exchange lasts about the port's whole
// read time-out (about a second), and the write-all makes up to 44 of them:
// waiting here, the window repaints, its timers run and the lines the
// exchange dumps reach the log box as they come, while no click or key is
// taken until the write-all is over, and the window's timers hold their
// ticks until the exchange has ended. The exchange is the only user of the
// master and the HART port while it runs; the monitor thread is stopped.
#include <cstdint>
#include <functional>

namespace tavro {

// Returns the exchange's result. Without an application object the
// exchange runs here.
uint8_t ExchangeBesideWindow(const std::function<uint8_t()>& exchange);

}  // namespace tavro
