/*
 * Finds the end of a HART reply by walking past the preambles, delimiter, address, command and
 * byte count, then checks its checksum.
 */
#include "hart/hart_frame_end.h"

#include "hart/hart_codec.h"

namespace tavro {
namespace {

constexpr uint8_t kPreamble = 0xFF;

}  // namespace

uint32_t HartReplyComplete(const uint8_t* bytes, uint32_t count) {
  uint32_t delimiter = 0;
  while (delimiter < count && bytes[delimiter] == kPreamble) ++delimiter;
  if (delimiter >= count) return 0;
  const uint32_t addressLength = (bytes[delimiter] & 0x80) != 0 ? 5 : 1;
  const uint32_t byteCount = delimiter + 1 + addressLength + 1;  // after the command
  if (byteCount >= count) return 0;
  // Example: with one preamble, a short frame and a byte count of 3 at index 4, the checksum is at
  // 8 and 9 is returned.
  const uint32_t checksum = byteCount + 1 + bytes[byteCount];
  if (checksum >= count) return 0;
  if (XorChecksum(bytes + delimiter, checksum - delimiter) != bytes[checksum]) return 0;
  return checksum + 1;
}

}  // namespace tavro
