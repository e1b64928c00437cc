#pragma once
// Where a HART reply is complete, for the reads of fast mode: after its
// preambles, the delimiter (a long frame has five address bytes, a short
// one one), the command, the byte count, that many bytes and the checksum.
// A frame whose checksum fails there is not complete and goes on to the
// silence, as without fast mode.
#include <cstdint>

namespace tavro {

// The length of the whole reply the bytes begin with (preambles included),
// 0 while there is none.
uint32_t HartReplyComplete(const uint8_t* bytes, uint32_t count);

}  // namespace tavro
