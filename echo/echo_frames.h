#pragma once
// The transmitter's echo-data protocol, as bytes. Every word is little-endian
// except the first index and the count of a request, which are big-endian.
//   request (8 bytes): address, 0xFF, first index, count, checksum word;
//                      the four words sum to 0
//   begin / end (2 bytes, no reply): address, 0xAA / address, 0xBB
//   reply (18 + 2n bytes): address, 0xFF, four bytes we do not read, the
//                      shift reference, the markers max, first, second, end,
//                      n samples, checksum word; all its words sum to 0
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tavro {

inline constexpr uint8_t kEchoChunkCode = 0xFF;
inline constexpr uint8_t kEchoBeginCode = 0xAA;
inline constexpr uint8_t kEchoEndCode = 0xBB;
inline constexpr uint32_t kEchoReplyOverhead = 18;

// Sum of the complete little-endian 16-bit words (an odd last byte is left out).
uint16_t EchoWordSum(std::span<const uint8_t> bytes);

std::array<uint8_t, 8> EchoRequestFrame(uint8_t address, uint16_t firstIndex, uint16_t count);
std::array<uint8_t, 2> EchoBeginCommand(uint8_t address);
std::array<uint8_t, 2> EchoEndCommand(uint8_t address);

// The length of the reply to a request for `count` samples.
constexpr uint32_t EchoReplyLength(uint32_t count) { return kEchoReplyOverhead + 2 * count; }

// What a good reply carries.
struct EchoChunk {
  int16_t shift = 0;
  std::array<int16_t, 4> markers{};  // max, first, second, end
  std::vector<int16_t> samples;
};

// The content of a reply to a request of `address` for `count` samples, or
// nothing when it is not a good one: its words do not sum to 0, it is not
// from `address`, byte 1 is not 0xFF, or it is not exactly as long as the
// request asked for (a short frame can still sum to 0, and a longer one
// would carry samples nobody asked for).
std::optional<EchoChunk> ParseEchoReply(std::span<const uint8_t> reply, uint8_t address,
                                        uint32_t count);

}  // namespace tavro
