#pragma once
// The bench multimeter's line (SCPI, commands ended by a line feed) and its
// two exchanges: the set-up for DC current and one reading.
#include <array>
#include <cstdint>
#include <string>

#include "link/serial_port.h"

namespace tavro {

class MeterPort : public SerialPort {
 public:
  uint32_t count = 0;  // bytes written or read by the last call
  uint32_t mode = 0;   // 1 once the DC-current set-up has been sent
  std::array<char, 128> text{};
};

// Opens the port named by "HP Port" at 9600 8-N-1 (the open's own messages
// on failure).
bool OpenMeterPort(MeterPort& port, const std::string& portName);

// Six commands, each followed by a plain 300 ms pause; nothing is read.
void MeterSetupCurrent(MeterPort& port);

// ":READ?", a plain 300 ms pause, one read of up to 100 bytes (in fast mode
// ending at the reading's line end); the reply cut after its 15th
// character, empty when nothing arrived.
std::string MeterRead(MeterPort& port);

}  // namespace tavro
