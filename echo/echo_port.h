#pragma once
// The echo line: the transmitter's port (`port_box`) at the rate of
// `baud_box`, 8-N-1, as a plain serial port. The Modbus link sits on the
// same port, so it is dropped first.
namespace tavro {

// Disconnects the Modbus link when it is open and lets the line rest
// `restMs` (scaled) before anything else uses it.
void DropModbusLink(int restMs);

// Opens the echo line unless it is open; true when it is open.
bool OpenEchoPort();

}  // namespace tavro
