/*
 * Shared HART byte helpers: an XOR over a span, byte-order reversal and packed-ASCII unpacking,
 * all working in buffers the caller owns.
 */
#include "hart/hart_codec.h"

#include <cstring>

namespace tavro {

uint8_t XorChecksum(const uint8_t* bytes, size_t length) {
  uint8_t sum = 0;
  for (size_t i = 0; i < length; ++i) sum ^= bytes[i];
  return sum;
}

void ReverseBytes(const uint8_t* source, uint8_t* destination, size_t n) {
  for (size_t i = 0; i < n; ++i) destination[i] = source[n - 1 - i];
}

void UnpackAscii(const uint8_t* source, char* destination, size_t count) {
  std::memset(destination, 0, count / 3 * 4 + 1);
  // Only whole three-byte groups are unpacked: with count 7, groups start at 0 and 3, so 8
  // characters and the zero end are written and byte 6 is skipped.
  for (size_t group = 0; group + 3 <= count; group += 3) {
    const uint32_t v = uint32_t{source[group]} << 16 | uint32_t{source[group + 1]} << 8 |
                       source[group + 2];
    for (int k = 0; k < 4; ++k) {
      uint8_t code = (v >> (18 - 6 * k)) & 0x3F;
      if ((code & 0x20) == 0) code |= 0x40;
      destination[group / 3 * 4 + k] = static_cast<char>(code);
    }
  }
}

}  // namespace tavro
