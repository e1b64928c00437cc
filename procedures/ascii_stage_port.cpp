/*
 * Send copies a command into the fixed buffer, adds a carriage return and writes both in a single
 * Write call.
 */
#include "procedures/ascii_stage_port.h"

#include <algorithm>

namespace tavro {

bool AsciiStagePort::Send(std::string_view command) {
  // At most 255 characters are kept so the return always fits: a 300-character command sends 255
  // characters plus the return, 256 bytes.
  const size_t length = std::min(command.size(), buffer.size() - 1);
  std::copy_n(command.data(), length, buffer.data());
  buffer[length] = '\r';
  count = 0;
  return Write(reinterpret_cast<const uint8_t*>(buffer.data()), static_cast<uint32_t>(length + 1), &count) &&
         count == length + 1;
}

}  // namespace tavro
