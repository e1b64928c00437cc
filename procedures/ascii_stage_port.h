#pragma once
// The 2 m table's ASCII controller line: "@01..." commands ended by a
// carriage return, each written in one piece; the controller never answers.
#include <array>
#include <cstdint>
#include <string_view>

#include "link/serial_port.h"

namespace tavro {

class AsciiStagePort : public SerialPort {
 public:
  // Writes the command and its carriage return; true when all of it went
  // out (the controller never confirms).
  bool Send(std::string_view command);

  uint32_t count = 0;  // bytes written by the last Send
  std::array<char, 256> buffer{};
};

}  // namespace tavro
