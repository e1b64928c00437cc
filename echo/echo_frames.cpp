/*
 * Builds and checks the echo protocol's frames. EchoWordSum adds little-endian 16-bit words modulo
 * 2^16. A request's last word is chosen so that all four words sum to 0, and a reply is accepted
 * only when its own words sum to 0.
 */
#include "echo/echo_frames.h"

namespace tavro {
namespace {

uint16_t Le16(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

}  // namespace

uint16_t EchoWordSum(std::span<const uint8_t> bytes) {
  uint32_t sum = 0;
  // `i + 1 < size` stops before an odd last byte, so that byte is left out.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) sum += Le16(bytes, i);
  return static_cast<uint16_t>(sum);
}

std::array<uint8_t, 8> EchoRequestFrame(uint8_t address, uint16_t firstIndex, uint16_t count) {
  std::array<uint8_t, 8> frame{address,
                               kEchoChunkCode,
                               static_cast<uint8_t>(firstIndex >> 8),
                               static_cast<uint8_t>(firstIndex & 0xFF),
                               static_cast<uint8_t>(count >> 8),
                               static_cast<uint8_t>(count & 0xFF),
                               0,
                               0};
  // The checksum completes the sum to 2^16. For example, address 1 with first index 0 and count
  // 400 gives the words 0xFF01, 0x0000 and 0x9001, which sum to 0x8F02, so the checksum is 0x70FE.
  // When the sum is already 0, the cast turns 0x10000 into 0.
  const uint16_t checksum = static_cast<uint16_t>(0x10000u - EchoWordSum(std::span(frame).first(6)));
  frame[6] = static_cast<uint8_t>(checksum & 0xFF);
  frame[7] = static_cast<uint8_t>(checksum >> 8);
  return frame;
}

std::array<uint8_t, 2> EchoBeginCommand(uint8_t address) { return {address, kEchoBeginCode}; }
std::array<uint8_t, 2> EchoEndCommand(uint8_t address) { return {address, kEchoEndCode}; }

std::optional<EchoChunk> ParseEchoReply(std::span<const uint8_t> reply, uint8_t address,
                                        uint32_t count) {
  // The exact length is checked before any reading, so every offset up to 16 + 2(count−1) lies
  // within the reply.
  if (reply.size() != EchoReplyLength(count)) return std::nullopt;
  if (EchoWordSum(reply) != 0 || reply[0] != address || reply[1] != kEchoChunkCode) {
    return std::nullopt;
  }
  EchoChunk chunk;
  chunk.shift = static_cast<int16_t>(Le16(reply, 6));
  for (size_t k = 0; k < chunk.markers.size(); ++k) {
    chunk.markers[k] = static_cast<int16_t>(Le16(reply, 8 + 2 * k));
  }
  chunk.samples.resize(count);
  for (uint32_t i = 0; i < count; ++i) chunk.samples[i] = static_cast<int16_t>(Le16(reply, 16 + 2 * i));
  return chunk;
}

}  // namespace tavro
