// ModbusMaster against the scripted peer: the wire format of the three
// requests and every reply that must give 0.
#include "link/modbus_master.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "link/crc16.h"
#include "link/live_readings.h"
#include "scripted_peer.h"

namespace tavro {
namespace {

using namespace std::chrono_literals;
using test::Bytes;
using test::WithCrc;

// Each test gets a fresh pty pair with the master opened on its slave side. The peer is kept in an
// optional so that StartPeer can swap scripts between table cases. Resetting it first ends the old
// peer before a new one attaches to the same pty, so requests recorded in one case never show up
// in the next.
class ModbusMasterTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(master.Open(pty.slavePath(), 9600, 8, 0, 0)); }
  void StartPeer(test::Script script) {
    peer.reset();
    peer.emplace(pty, std::move(script));
  }
  // The single request the peer received.
  Bytes Request() {
    // When the peer saw no request or several, this returns an empty frame. Comparing that to the
    // expected request then fails, instead of quietly checking just one of several requests.
    const auto requests = peer->Requests();
    return requests.size() == 1 ? requests.front() : Bytes{};
  }

  test::PtyPair pty;
  ModbusMaster master;
  std::optional<test::ScriptedPeer> peer;
};

TEST_F(ModbusMasterTest, ReadsRegistersIntoHostOrder) {
  StartPeer(test::HealthySlave());
  // The result is the count of data bytes, 32 registers × 2 = 64. The request carries slave 1,
  // function 3, the start 0x1000 and the count 0x0020.
  ASSERT_EQ(master.ReadRegisters(1, reg::kProbeFirst, 32), 64);
  EXPECT_EQ(Request(), WithCrc({0x01, 0x03, 0x10, 0x00, 0x00, 0x20}));
  // 69 = address 1 + function 1 + byte count 1 + data 64 + CRC 2.
  EXPECT_EQ(master.ReplyLength(), 69u);
  for (size_t i = 0; i < 32; ++i) {
    const uint16_t expected = test::RegisterValue(static_cast<uint16_t>(reg::kProbeFirst + i));
    EXPECT_EQ(master.ReplyWord(i), expected) << i;
    uint16_t copied;
    // ReplyData is not raw wire order. Its bytes, copied out as they lie, already equal the
    // host-order value, so the words were turned in place inside the frame.
    std::memcpy(&copied, master.ReplyData() + 2 * i, sizeof copied);
    EXPECT_EQ(copied, expected) << i;
  }
  EXPECT_EQ(master.ReplyData(), master.Frame().data() + 3);
  // An index past the received data gives 0, not a read outside the frame.
  EXPECT_EQ(master.ReplyWord(500), 0);  // beyond the frame
}

TEST_F(ModbusMasterTest, EveryUnsoundReplyGivesZero) {
  Bytes badCrc = WithCrc({0x01, 0x03, 0x02, 0x12, 0x34});
  badCrc.back() ^= 0x01;
  const struct {
    const char* what;
    test::Script script;
  } cases[] = {
      {"exception 0x83", test::Reply(WithCrc({0x01, 0x83, 0x02}))},
      {"shorter than 5 bytes", test::Reply(WithCrc({0x01, 0x03}))},
      {"one noise byte", test::Reply({0x5A})},
      {"wrong CRC", test::Reply(badCrc)},
      {"another function code", test::Reply(WithCrc({0x01, 0x04, 0x02, 0x12, 0x34}))},
      {"no reply", test::Silence()},
  };
  for (const auto& c : cases) {
    StartPeer(c.script);
    // Every case expects 0 and still checks that a well-formed request went out, so a failure is
    // blamed on the reply. "Shorter than 5 bytes" is {01 03} plus its 2 CRC bytes, which makes 4.
    EXPECT_EQ(master.ReadRegisters(1, reg::kMeasurementFirst, 1), 0) << c.what;
    EXPECT_EQ(Request(), WithCrc({0x01, 0x03, 0x10, 0x20, 0x00, 0x01})) << c.what;
  }
}

// A sound frame that does not answer this request: a late reply to an
// earlier read, another slave, a peer that sends more or less than asked.
TEST_F(ModbusMasterTest, AReplyThatDoesNotMatchTheRequestIsAFailedRead) {
  const struct {
    const char* what;
    Bytes reply;
  } cases[] = {
      {"another slave address", WithCrc({0x07, 0x03, 0x04, 0xAB, 0xCD, 0x12, 0x34})},
      {"byte count that is not the size", WithCrc({0x01, 0x03, 0x63, 0xAB, 0xCD, 0x12, 0x34})},
      {"one register less", WithCrc({0x01, 0x03, 0x02, 0xAB, 0xCD})},
      {"one register more", WithCrc({0x01, 0x03, 0x06, 0xAB, 0xCD, 0x12, 0x34, 0x56, 0x78})},
      {"a 4-register answer padded out", WithCrc({0x01, 0x03, 0x04, 0xAB, 0xCD, 0x12, 0x34, 0, 0})},
  };
  // All five frames have a good CRC. Each is refused for its content: the address, a byte count of
  // 0x63 against 4 data bytes, 2 or 6 data bytes for a 2-register read, or a count of 4 followed
  // by 6 data bytes.
  for (const auto& c : cases) {
    StartPeer(test::Reply(c.reply));
    EXPECT_EQ(master.ReadRegisters(1, reg::kMeasurementFirst, 2), 0) << c.what;
  }
  StartPeer(test::Reply(WithCrc({0x01, 0x03, 0x04, 0xAB, 0xCD, 0x12, 0x34})));
  // The same frame with the right length is accepted. Its wire bytes AB CD come back as the word
  // 0xABCD.
  EXPECT_EQ(master.ReadRegisters(1, reg::kMeasurementFirst, 2), 4);
  EXPECT_EQ(master.ReplyWord(0), 0xABCD);
  EXPECT_EQ(master.ReplyWord(1), 0x1234);

  // Writes: the echo must come from the slave that was addressed.
  StartPeer(test::Reply(WithCrc({0x02, 0x06, 0x10, 0xF3, 0x00, 0x01})));
  EXPECT_EQ(master.WriteRegister(1, reg::researchCommand, 1), 0);
  const uint16_t words[2] = {0x1234, 0x5678};
  StartPeer(test::Reply(WithCrc({0x02, 0x10, 0x10, 0x00, 0x00, 0x02})));
  EXPECT_EQ(master.WriteRegisters(1, reg::kMirrorFirst, 2, words), 0);
}

TEST_F(ModbusMasterTest, AFloodingPeerIsCutOffAtTheFrame) {
  StartPeer(test::Flood(0xAA));
  EXPECT_EQ(master.ReadRegisters(1, reg::kMeasurementFirst, reg::kMeasurementCount), 0);
  // The peer sends 0xAA without end. The read stops with the frame buffer full, so ReplyLength
  // equals its size, and it still gives 0.
  EXPECT_EQ(master.ReplyLength(), master.Frame().size());
}

TEST_F(ModbusMasterTest, WritesOneRegister) {
  StartPeer(test::HealthySlave());
  // A successful single write returns 3, the same as the block write below. The request is
  // function 6, register 0x10F3, value 0x0001.
  EXPECT_EQ(master.WriteRegister(1, reg::researchCommand, 1), 3);
  EXPECT_EQ(Request(), WithCrc({0x01, 0x06, 0x10, 0xF3, 0x00, 0x01}));

  // An exception for function 6 (0x86), and a well-framed function-16 answer to a function-6
  // request, both fail the write.
  for (const Bytes& reply : {WithCrc({0x01, 0x86, 0x02}), WithCrc({0x01, 0x10, 0x10, 0xF3, 0x00, 0x01})}) {
    StartPeer(test::Reply(reply));
    EXPECT_EQ(master.WriteRegister(1, reg::resetCommand, 1), 0);
  }
}

TEST_F(ModbusMasterTest, WritesABlockOfRegistersWithThirtyTwoBitValuesLowHalfFirst) {
  StartPeer(test::HealthySlave());
  RegisterImage image{};
  image.maxLevel = 1.0f;
  // The first character, 'A', is stored in the register's low byte.
  image.SetText(reg::productText1, 12, "AB");
  uint8_t block[reg::kParameterBlockCount * 2 + 1];
  // An odd source address, as a view into a packed image may have.
  image.CopyOut(reg::kParameterBlockFirst, reg::kParameterBlockCount, block + 1);
  // The words are read from an odd address, so WriteRegisters receives a misaligned pointer and
  // must still send the right bytes.
  EXPECT_EQ(master.WriteRegisters(1, reg::kParameterBlockFirst, reg::kParameterBlockCount,
                                  reinterpret_cast<const uint16_t*>(block + 1)),
            3);
  const Bytes request = Request();
  // 197 = 7 header bytes + 94 × 2 data bytes + 2 CRC bytes. The header's count 94 (0x5E) and byte
  // count 188 are checked next.
  ASSERT_EQ(request.size(), 197u);
  EXPECT_EQ(Bytes(request.begin(), request.begin() + 7), (Bytes{0x01, 0x10, 0x10, 0x6E, 0x00, 94, 188}));
  // A Modbus CRC computed over a frame that includes its own CRC, low byte first, gives 0.
  EXPECT_EQ(Crc16(request.data(), request.size()), 0);  // valid CRC, low byte first
  // Register r sits at 7 + 2 (r - first), high byte first.
  const auto at = [&](uint16_t r) { return 7u + 2u * (r - reg::kParameterBlockFirst); };
  EXPECT_EQ(request[at(reg::productText1)], 'B');  // the low byte 'A' goes second
  EXPECT_EQ(request[at(reg::productText1) + 1], 'A');
  // 1.0f is 0x3F800000. The low half 0x0000 goes in the first register and 0x3F80 in the second,
  // each high byte first, which gives 00 00 3F 80.
  EXPECT_EQ(Bytes(request.begin() + at(reg::maxLevel), request.begin() + at(reg::maxLevel) + 4),
            (Bytes{0x00, 0x00, 0x3F, 0x80}));
}

TEST_F(ModbusMasterTest, RefusesMoreThan123RegistersWithoutSending) {
  StartPeer(test::HealthySlave());
  const uint16_t words[124] = {};
  EXPECT_EQ(master.WriteRegisters(1, reg::kMirrorFirst, 124, words), 0);
  // This gives any bytes that were wrongly sent time to reach the peer before the count is
  // checked.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(peer->BytesReceived(), 0u);
  EXPECT_EQ(master.WriteRegisters(1, reg::kMirrorFirst, 123, words), 3);
  // 123 registers is the Modbus limit for function 16: 7 + 246 + 2 = 255 bytes.
  EXPECT_EQ(Request().size(), 255u);
}

TEST_F(ModbusMasterTest, WriteRepliesMustAnswerSixteen) {
  const uint16_t words[2] = {0x1234, 0x5678};
  // These are a function-16 exception (0x90), an echo in the function-6 format, and a 4-byte frame
  // with no register fields. Each must give 0.
  for (const Bytes& reply : {WithCrc({0x01, 0x90, 0x02}), WithCrc({0x01, 0x06, 0x10, 0x00, 0x00, 0x02}),
                             WithCrc({0x01, 0x10})}) {
    StartPeer(test::Reply(reply));
    EXPECT_EQ(master.WriteRegisters(1, reg::kMirrorFirst, 2, words), 0);
  }
}

}  // namespace
}  // namespace tavro
