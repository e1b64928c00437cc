#pragma once
// The "Hart" button and the life of the monitor thread.
//
// Connect: opens the HART modem port on the line `port_box` names (1200
// baud, 8-O-1), identifies the transmitter (command 0, polling address 0,
// as primary master; "連線失敗" and the port closed when it does not
// answer), locks the page, shows "Stop" and "Stop Sync", disables "Modbus"
// and starts the monitor thread, whose first cycle also reads the
// configuration block.
// Disconnect: ends the monitor thread, closes the port, shows "Hart" and
// "Sync", enables "Modbus" and unlocks the page.
//
// The worker is never left behind a port that closes or reopens: every stop
// tells it to end, closes the port when it is to be closed (so an exchange
// under way returns at once) and waits for it, which takes at most the rest
// of one exchange. The worker never waits for the user-interface thread, so
// this wait cannot deadlock.
namespace tavro {

void ToggleHartLink();

// Starts a new worker (its hand-overs are the ones shown from now on).
void StartHartMonitor();
// Ends a running worker and waits for it; the port stays open.
void StopHartMonitor();
void CloseHartPort();
// "Exit" and every other end of the program, and a rebuilt window: the
// worker ends and the HART port closes.
void ReleaseHartMonitor();

}  // namespace tavro
