#pragma once
// Where a reply is complete by its own framing, for the reads of fast mode
// (link/fast_mode.h). Pure: each looks at the bytes received so far.
#include <cstdint>
#include <functional>

namespace tavro {

// The length of the whole reply the bytes so far begin with, 0 while there
// is none: the read may stop, and bytes after it are not the reply's.
using FrameEnd = std::function<uint32_t(const uint8_t* bytes, uint32_t count)>;

// A Modbus RTU reply to `function` (03, 06 or 16) is complete at its length
// (5 + byte count for 03, 8 for 06 and 16, 5 for an exception) with a CRC
// that matches; a frame whose CRC fails there is not, and goes on to the
// silence like any other.
uint32_t ModbusReplyComplete(const uint8_t* bytes, uint32_t count, uint8_t function);

// A line of text is complete at its first line feed.
uint32_t LineComplete(const uint8_t* bytes, uint32_t count);

}  // namespace tavro
