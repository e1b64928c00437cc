/*
 * Fast-mode end checks: a Modbus reply is complete once its expected length has arrived and its
 * CRC matches, and a text line at its first line feed.
 */
#include "link/frame_end.h"

#include "link/crc16.h"

namespace tavro {
namespace {

constexpr uint8_t kReadHolding = 0x03;
constexpr uint8_t kExceptionBit = 0x80;
constexpr uint32_t kExceptionLength = 5;
constexpr uint32_t kWriteReplyLength = 8;

// The CRC occupies the last two bytes of `length`, low byte first.
bool CrcMatches(const uint8_t* bytes, uint32_t length) {
  const uint16_t sent = static_cast<uint16_t>(bytes[length - 2] | (bytes[length - 1] << 8));
  return Crc16(bytes, length - 2) == sent;
}

}  // namespace

// Under 5 bytes nothing can be judged. A write reply is 8 bytes, an exception 5, and a read 5 plus
// its byte count: bytes[2] = 4 gives 9.
uint32_t ModbusReplyComplete(const uint8_t* bytes, uint32_t count, uint8_t function) {
  if (count < kExceptionLength) return 0;
  uint32_t length = kWriteReplyLength;
  if (bytes[1] == (function | kExceptionBit)) {
    length = kExceptionLength;
  } else if (function == kReadHolding) {
    length = 5u + bytes[2];
  }
  return count >= length && CrcMatches(bytes, length) ? length : 0;
}

uint32_t LineComplete(const uint8_t* bytes, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    if (bytes[i] == '\n') return i + 1;
  }
  return 0;
}

}  // namespace tavro
