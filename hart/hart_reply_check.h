#pragma once
// What every parser asks of a reply before it reads it: that its data and
// checksum were received, and that the checksum holds.
#include <cstddef>
#include <cstdint>

#include "hart/hart_master.h"

namespace tavro {

// True when the reply's N data bytes and the checksum after them lie inside
// the received bytes.
inline bool ReplyHolds(const HartMaster& master, size_t data, size_t n) {
  return data + n < master.frameLength;
}

// The checksum at data + n against the XOR from the delimiter up to it.
bool ChecksumHolds(const HartMaster& master, size_t data, size_t delimiter, size_t n);

// printf into a std::string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace tavro
