#pragma once
// The byte routines every HART frame and parser shares: the frame checksum,
// the wire's most-significant-first numbers and HART packed ASCII.
#include <cstddef>
#include <cstdint>

namespace tavro {

// XOR of `length` bytes, starting from 0.
uint8_t XorChecksum(const uint8_t* bytes, size_t length);

// destination[i] = source[n - 1 - i]. With n = 4 a float sent most
// significant byte first becomes a host float; with n = 3 a 24-bit number
// fills the low three bytes of a host 32-bit field (the high byte stays).
void ReverseBytes(const uint8_t* source, uint8_t* destination, size_t n);

// Packed ASCII: every three bytes carry four 6-bit codes, most significant
// first; a code without bit 5 gets bit 6 added ('@'..'_'), one with bit 5
// is written as it is (' '..'?'). Clears count / 3 * 4 + 1 bytes of
// `destination` first, so the text always ends with a zero.
void UnpackAscii(const uint8_t* source, char* destination, size_t count);

}  // namespace tavro
