// Where a reply is complete by its own framing (fast mode): the Modbus
// frame by its function code and byte count with a good CRC, a line of text
// at its line feed.
#include "link/frame_end.h"

#include <gtest/gtest.h>

#include "scripted_peer.h"

namespace tavro {
namespace {

using test::Bytes;
using test::WithCrc;

uint32_t Modbus(const Bytes& bytes, uint8_t function) {
  return ModbusReplyComplete(bytes.data(), static_cast<uint32_t>(bytes.size()), function);
}

TEST(FrameEnd, AModbusReplyIsCompleteAtItsLengthWithAGoodCrc) {
  const Bytes read = WithCrc({0x01, 0x03, 0x04, 0x12, 0x34, 0x56, 0x78});
  Bytes badCrc = read;
  badCrc.back() ^= 0x01;
  Bytes withStray = read;
  withStray.push_back(0x5A);
  const Bytes echo = WithCrc({0x01, 0x06, 0x10, 0x93, 0x00, 0x01});
  const Bytes exception = WithCrc({0x01, 0x83, 0x02});
  const struct {
    const char* what;
    Bytes bytes;
    uint8_t function;
    uint32_t complete;
  } cases[] = {
      {"a read reply", read, 0x03, 9},
      {"its first eight bytes", Bytes(read.begin(), read.end() - 1), 0x03, 0},
      {"its header only", Bytes(read.begin(), read.begin() + 3), 0x03, 0},
      {"a bad CRC at its length", badCrc, 0x03, 0},
      {"a stray byte after it", withStray, 0x03, 9},
      {"a write's echo", echo, 0x06, 8},
      {"a block write's reply", WithCrc({0x01, 0x10, 0x10, 0x6E, 0x00, 0x5E}), 0x10, 8},
      {"an exception", exception, 0x03, 5},
      {"another function's exception", WithCrc({0x01, 0x86, 0x02}), 0x03, 0},
      {"nothing", {}, 0x03, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Modbus(c.bytes, c.function), c.complete) << c.what;
}

TEST(FrameEnd, ALineIsCompleteAtItsFirstLineFeed) {
  const std::string reading = "+4.00012345E-03\r\n";
  const auto* bytes = reinterpret_cast<const uint8_t*>(reading.data());
  EXPECT_EQ(LineComplete(bytes, static_cast<uint32_t>(reading.size())), 17u);
  EXPECT_EQ(LineComplete(bytes, 16), 0u);  // the carriage return, not yet the feed
  const std::string two = "1\n2\n";
  EXPECT_EQ(LineComplete(reinterpret_cast<const uint8_t*>(two.data()), 4), 2u);
}

}  // namespace
}  // namespace tavro
