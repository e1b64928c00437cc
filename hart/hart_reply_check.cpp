/*
 * Holds the checksum test the HART parsers run on a reply, and a printf helper that writes into a
 * fixed buffer.
 */
#include "hart/hart_reply_check.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "hart/hart_codec.h"

namespace tavro {

bool ChecksumHolds(const HartMaster& master, size_t data, size_t delimiter, size_t n) {
  if (!ReplyHolds(master, data, n)) return false;
  // The XOR runs from the delimiter through the last data byte: data + n - delimiter bytes.
  return XorChecksum(master.frame.data() + delimiter, data + n - delimiter) == master.frame[data + n];
}

std::string Format(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (length < 0) return {};
  // vsnprintf returns the full length it wanted; any text past 511 characters is cut to what the
  // buffer holds.
  return std::string(buffer, std::min<size_t>(static_cast<size_t>(length), sizeof buffer - 1));
}

}  // namespace tavro
