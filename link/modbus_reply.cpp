#include "link/modbus_reply.h"

#include <cstddef>

#include "link/crc16.h"

namespace tavro {
namespace {

constexpr uint8_t kReadHolding = 0x03;
constexpr uint32_t kShortestReply = 5;  // address, function, one byte, CRC

}  // namespace

uint16_t CheckModbusReply(const uint8_t* reply, uint32_t received, uint8_t slave, uint8_t function,
                          uint16_t registers) {
  if (received < kShortestReply) return 0;
  const uint16_t expected = static_cast<uint16_t>(reply[received - 2] | (reply[received - 1] << 8));
  if (Crc16(reply, received - 2) != expected) return 0;
  if (reply[0] != slave || reply[1] != function) return 0;
  const uint32_t length = received - kShortestReply;
  if (length > UINT16_MAX) return 0;
  // A read's reply of another size is not the answer to this request (a
  // late one to an earlier read, or a peer that sends more): nothing of it
  // is data.
  if (function == kReadHolding && (length != size_t{registers} * 2u || reply[2] != length)) return 0;
  return static_cast<uint16_t>(length);
}

}  // namespace tavro
