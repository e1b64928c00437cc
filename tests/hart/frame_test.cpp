// The HART frames and parsers without a line: requests byte by byte,
// replies as a device sends them (and as the simulated transmitter answers
// the master's own requests), and what is printed.
#include <gtest/gtest.h>

#include <cstring>
#include <span>

#include "hart/hart_commands.h"
#include "hart/hart_frame_end.h"
#include "hart/hart_master.h"
#include "hart/hart_reply_check.h"
#include "link/serial_port.h"
#include "sim/bench.h"
#include "sim/hart_slave.h"
#include "sim/transmitter.h"
#include "tests/hart/frame_helpers.h"

namespace tavro::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Copies the first frameLength bytes of the frame, which is what BuildRequest wrote, preambles
// included.
Bytes Request(const HartMaster& master) {
  return Bytes(master.frame.begin(), master.frame.begin() + master.frameLength);
}

// A master that has identified the simulated transmitter.
HartMaster Identified(uint8_t preambles = 5) {
  HartMaster master;
  // Flag 1 sets bit 7 of the first long-address byte: 0x1A becomes 0x9A in the request cases
  // below.
  master.masterFlag = 1;
  master.identity.expandedDeviceType = 0x1A7E;
  master.identity.deviceId = 0x3C5A01;
  // The preamble count a command 0 reply would have stored; the other identity fields stay zero,
  // which the reply tests rely on.
  master.identity.requestPreambles = preambles;
  return master;
}

// The two bytes of the echoed start address come first, then each word, every value low byte
// first; 4128 (0x1020) gives 0x20, 0x10, which prints as "Address: 0x1020".
Bytes WordsLowFirst(uint16_t first, std::initializer_list<uint16_t> words) {
  Bytes data = {static_cast<uint8_t>(first & 0xFF), static_cast<uint8_t>(first >> 8)};
  for (uint16_t w : words) data.insert(data.end(), {static_cast<uint8_t>(w & 0xFF), static_cast<uint8_t>(w >> 8)});
  return data;
}

// Eight 0xFF preambles, delimiter 0x02, address 0x80 (master bit, polling address 0), command 0,
// byte count 0; the checksum XORs the four bytes after the preambles: 0x02 ^ 0x80 ^ 0 ^ 0 = 0x82.
TEST(HartRequest, CommandZeroAtPollingAddressZeroHasChecksum0x82) {
  HartMaster master;
  master.masterFlag = 1;
  ASSERT_TRUE(master.BuildRequest(HartMaster::kIdentifyPreambles, 0));
  EXPECT_EQ(Request(master),
            (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x80, 0x00, 0x00, 0x82}));
}

TEST(HartRequest, LongAddressCarriesTheMasterBitTheDeviceTypeAndTheIdentifier) {
  struct Case {
    uint8_t masterFlag;
    uint8_t preambles;
    Bytes expected;  // without the checksum
  };
  // After delimiter 0x82 and the five address bytes come command 128, byte count 4, start address
  // 4128 high byte first (0x10, 0x20) and the count 25 as two bytes.
  const Case cases[] = {
      // Primary master: bit 7 set, burst bit 6 clear, bits 0-5 of 0x1A.
      {1, 5, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x82, 0x9A, 0x7E, 0x3C, 0x5A, 0x01, 128, 4, 0x10, 0x20, 0x00, 25}},
      {0, 5, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x82, 0x1A, 0x7E, 0x3C, 0x5A, 0x01, 128, 4, 0x10, 0x20, 0x00, 25}},
      // A device that asks for no preamble gets none.
      {1, 0, {0x82, 0x9A, 0x7E, 0x3C, 0x5A, 0x01, 128, 4, 0x10, 0x20, 0x00, 25}},
  };
  for (const Case& c : cases) {
    HartMaster master = Identified(c.preambles);
    master.masterFlag = c.masterFlag;
    master.memAddress = 4128;
    master.memCount = 25;
    ASSERT_TRUE(master.BuildRequest(c.preambles, 128));
    Bytes expected = c.expected;
    // The checksum covers the delimiter through the last data byte, so the preambles are skipped;
    // with zero preambles it covers the whole frame.
    expected.push_back(XorChecksum(expected.data() + c.preambles, expected.size() - c.preambles));
    EXPECT_EQ(Request(master), expected) << "master " << int{c.masterFlag} << ", " << int{c.preambles} << " preambles";
  }
}

// Start 4233 is sent as 0x10, 0x89, the count as 0x00, 0x02, and 0x4148 as 0x41, 0x48; the byte
// count is 4 + 2 × 2 = 8.
TEST(HartRequest, WriteWordsSendsItsWordsHighByteFirstAndRefusesWhatWouldWrapTheCount) {
  HartMaster master = Identified();
  const uint16_t words[2] = {0x4148, 0x0000};
  master.memAddress = 4233;
  master.memCount = 2;
  master.memSource = words;
  ASSERT_TRUE(master.BuildRequest(5, 129));
  const Bytes request = Request(master);
  // 5 preambles, delimiter, 5 address bytes, command, byte count, 8 data bytes, checksum: 22
  // bytes, so the byte count sits at index 12.
  ASSERT_EQ(request.size(), 5u + 1 + 5 + 1 + 1 + 8 + 1);
  EXPECT_EQ(request[12], 8) << "byte count";
  EXPECT_EQ(Bytes(request.begin() + 13, request.end() - 1),
            (Bytes{0x10, 0x89, 0x00, 0x02, 0x41, 0x48, 0x00, 0x00}));

  // 126 words would send byte count 4 + 252 = 256 as 0: refused, not sent.
  std::vector<uint16_t> many(126, 0x1234);
  SerialPort closed;
  // Unsent, 126 words give 0; the BuildRequest calls below show the count limit on its own, apart
  // from the port.
  EXPECT_EQ(master.WriteWords(closed, 4206, 126, many.data(), false), 0);
  master.memCount = 126;
  master.memSource = many.data();
  EXPECT_FALSE(master.BuildRequest(5, 129));
  master.memCount = 125;
  // 125 words make a byte count of 4 + 250 = 254, which still fits in one byte.
  EXPECT_TRUE(master.BuildRequest(5, 129));
  EXPECT_EQ(master.frame[12], static_cast<uint8_t>(4 + 250));
}

// BuildRequest refuses exactly the commands that FindHartCommand has no entry for; the second loop
// lists those that do have one.
TEST(HartRequest, CommandsWithoutASlotAreNotBuilt) {
  HartMaster master = Identified();
  for (uint8_t command : {4, 5, 9, 10, 11, 21, 23, 31, 32, 127, 130, 255}) {
    EXPECT_FALSE(master.BuildRequest(5, command)) << int{command};
    EXPECT_EQ(FindHartCommand(command), nullptr) << int{command};
  }
  for (uint8_t command : {0, 1, 2, 3, 6, 7, 8, 12, 13, 14, 15, 16, 17, 18, 19, 20, 22, 128, 129}) {
    EXPECT_NE(FindHartCommand(command), nullptr) << int{command};
  }
}

// The parser skips however many 0xFF bytes lead the reply, even none.
TEST(HartReply, IsFoundAfterAnyNumberOfPreambles) {
  for (size_t preambles : {0u, 1u, 2u, 5u, 20u}) {
    HartMaster master = Identified();
    master.memAddress = 4128;
    master.memCount = 2;
    const Bytes reply = SlaveReply(preambles, true, 128, WordsLowFirst(4128, {0x3256, 0x312E}));
    EXPECT_EQ(Receive(master, reply, 128), 1) << preambles << " preambles";
    // The data offset is the preambles + delimiter + 5 address bytes + command, byte count,
    // response code and status; with 5 preambles it is 15.
    EXPECT_EQ(master.memReplyData, static_cast<int>(preambles + 1 + 5 + 4));
    EXPECT_TRUE(master.replyLongAddress);
  }
}

// 25 words plus the 2-byte address echo make 52 data bytes, and the checksum follows them.
TEST(HartReply, ReadOfTwentyFiveWordsFindsItsChecksumAtFiftyTwo) {
  HartMaster master = Identified();
  master.memAddress = 4153;
  master.memCount = 25;
  std::initializer_list<uint16_t> none{};
  Bytes data = WordsLowFirst(4153, none);
  for (uint16_t i = 0; i < 25; ++i) data.insert(data.end(), {static_cast<uint8_t>(i), 0xA0});
  ASSERT_EQ(data.size(), 52u);
  const Bytes reply = SlaveReply(5, true, 128, data);
  // 13 is the delimiter, 5 address bytes, 4 header bytes, the 2-byte echo and the checksum; 2n is
  // the 50 word bytes.
  ASSERT_EQ(reply.size(), 5u + 13 + 50) << "P + 13 + 2n";
  ASSERT_EQ(Receive(master, reply, 128), 1);
  // Skips the echoed start address; word 24 lies at byte 48 and was written as {24, 0xA0}, read
  // here as 0xA018.
  const uint8_t* words = master.frame.data() + master.memReplyData + 2;
  uint16_t last = 0;
  std::memcpy(&last, words + 48, 2);
  EXPECT_EQ(last, 0xA018);

  // One byte short: the checksum was not received, whatever the frame holds.
  HartMaster cut = Identified();
  cut.memAddress = 4153;
  cut.memCount = 25;
  cut.frame.fill(0x00);  // leftovers that would pass as a checksum of zeros
  // The reply is one byte short, so it must be refused by its length, not by what the frame holds
  // after it.
  EXPECT_EQ(Receive(cut, Bytes(reply.begin(), reply.end() - 1), 128), 0);
}

TEST(HartReply, SimulatedTransmitterAnswersWhatTheMasterBuilds) {
  sim::Bench bench;
  sim::Transmitter transmitter(bench);
  const RegisterImage image = transmitter.Registers();
  HartMaster master;
  master.masterFlag = 1;
  // 0 when the master refuses to build the request or the simulated slave gives no answer,
  // otherwise the parser's result.
  const auto exchange = [&](uint8_t preambles, uint8_t command) -> uint8_t {
    if (!master.BuildRequest(preambles, command)) return 0;
    const auto reply = sim::AnswerHartRequest(std::span(master.frame.data(), master.frameLength),
                                              transmitter, false);
    if (!reply) return 0;
    return Receive(master, *reply, command);
  };
  // Eight preambles, as in the command 0 request above; the parsed reply fills the identity that
  // the later long-address requests use.
  ASSERT_EQ(exchange(8, 0), 1);
  EXPECT_EQ(master.identity.expandedDeviceType, 0x1A7E);
  EXPECT_EQ(master.identity.deviceId, 0x3C5A01u);
  EXPECT_EQ(master.identity.requestPreambles, 5);
  EXPECT_EQ(master.identity.manufacturerId, 0x60A3);

  master.memAddress = 4206;
  master.memCount = 25;
  ASSERT_EQ(exchange(master.identity.requestPreambles, 128), 1);
  // Register 4096 is at byte 0 of the image, so 4206 starts at (4206 − 4096) × 2 = 220; 25 words
  // are 50 bytes.
  EXPECT_EQ(std::memcmp(master.frame.data() + master.memReplyData + 2,
                        image.Bytes() + (4206 - 4096) * 2, 50), 0);

  // Written high byte first, these two words become 0x43, 0x48, 0x00, 0x00 on the line.
  const uint16_t words[2] = {0x0000, 0x4348};  // 200.0 as the image holds it
  master.memAddress = 4233;
  master.memCount = 2;
  master.memSource = words;
  EXPECT_EQ(exchange(master.identity.requestPreambles, 129), 1);
  // The device asked for 5 preambles; with 4 the exchange yields 0.
  EXPECT_EQ(exchange(4, 128), 0) << "fewer preambles than the device asks for are not heard";
}

TEST(HartReply, RepliesThatEndBeforeTheirPartsAreRejected) {
  const Bytes full = SlaveReply(5, true, 128, WordsLowFirst(4128, {0x1111}));
  struct Case {
    const char* what;
    Bytes received;
  };
  const Case cases[] = {
      {"only preambles", Bytes(7, 0xFF)},
      {"a delimiter and nothing more", {0xFF, 0xFF, 0x86}},
      {"the header without its status bytes", Bytes(full.begin(), full.begin() + 5 + 1 + 5 + 2)},
      {"the data cut short", Bytes(full.begin(), full.end() - 3)},
      {"no checksum", Bytes(full.begin(), full.end() - 1)},
  };
  for (const Case& c : cases) {
    HartMaster master = Identified();
    master.memAddress = 4128;
    master.memCount = 1;
    // What a failed exchange leaves: the request over the 0xFF fill.
    ASSERT_TRUE(master.BuildRequest(5, 128));
    Printed printed;
    CapturePrints(master, printed);
    // Each cut-short reply must end the printed log with "fails!" and return 0.
    EXPECT_EQ(Receive(master, c.received, 128, true), 0) << c.what;
    ASSERT_FALSE(printed.log.empty()) << c.what;
    EXPECT_EQ(printed.log.back(), "fails!") << c.what;
  }
  // Command 0 as well: the identity stays as it was.
  HartMaster master = Identified();
  const Bytes identify = SlaveReply(5, false, 0, IdentityData());
  // Short-address identify reply without its checksum: manufacturerId keeps the 0 that Identified
  // left.
  EXPECT_EQ(Receive(master, Bytes(identify.begin(), identify.end() - 1), 0), 0);
  EXPECT_EQ(master.identity.manufacturerId, 0);
}

TEST(HartReply, ChecksumFailuresPrintTheirLines) {
  struct Case {
    const char* what;
    uint8_t command;
    Bytes data;
    std::vector<std::string> logTail;  // the parser's log lines
    std::string out;                   // its standard output
  };
  const Case cases[] = {
      {"command 0", 0, IdentityData(), {"Identifier Code: 0xFE", "CheckSum: 0x00", "fails!"}, ""},
      {"command 128", 128, WordsLowFirst(4128, {0x1234}), {"CheckSum: 0x00", "fails!"}, ""},
      {"command 129", 129, WordsLowFirst(4233, {2}), {"CheckSum: 0x00", "fails!"}, ""},
      {"command 1", 1, {0x2D, 0x41, 0x20, 0, 0}, {}, "CheckSum: 0x 0 fails!\n"},
      {"command 16", 16, {1, 2, 3}, {}, "CheckSum: 0x 0 fails!\n"},
  };
  for (const Case& c : cases) {
    HartMaster master = Identified();
    // Command 129 echoes 4233 and two words, the others one word at 4128, matching each reply's
    // data.
    master.memAddress = c.command == 129 ? 4233 : 4128;
    master.memCount = c.command == 129 ? 2 : 1;
    const uint16_t words[2] = {0, 0};
    master.memSource = words;
    Bytes reply = SlaveReply(5, c.command != 0, c.command, c.data);
    // The wrong checksum is what the test prints: make it 0x00.
    reply.back() = 0x00;
    // If the reply's true checksum is itself 0x00, the planted 0x00 would pass, so 0x01 is used
    // instead and the printed text is not checked.
    if (XorChecksum(reply.data() + 5, reply.size() - 6) == 0) reply.back() = 0x01;
    const HartDeviceIdentity before = master.identity;
    Printed printed;
    CapturePrints(master, printed);
    EXPECT_EQ(Receive(master, reply, c.command, true), 0) << c.what;
    // The last logTail.size() lines, or the whole log if it is shorter.
    std::vector<std::string> tail(printed.log.end() - std::min(printed.log.size(), c.logTail.size()),
                                  printed.log.end());
    if (reply.back() == 0x00) {
      // Commands 0, 128 and 129 log "CheckSum: 0x00"; commands 1 and 16 print to standard output,
      // where "%2x" pads 0 to " 0".
      EXPECT_EQ(tail, c.logTail) << c.what;
      EXPECT_EQ(printed.out, c.out) << c.what;
    }
    // Compared byte for byte, so a failed command 0 must not have written any identity field.
    EXPECT_EQ(std::memcmp(&before, &master.identity, sizeof before), 0) << c.what;
  }
}

// Header lines, then the identity decoded from IdentityData, in a fixed order.
TEST(HartReply, HeaderAndIdentityArePrintedInOrder) {
  HartMaster master;
  Printed printed;
  CapturePrints(master, printed);
  ASSERT_EQ(Receive(master, SlaveReply(5, false, 0, IdentityData()), 0, true), 1);
  const std::vector<std::string> expected = {
      "Slave To Master Package", "FSK physical layer", "Expansion Byte:0x00", "Short Address",
      "Primary Master", "Burst Mode off", "Device Identifier:0x00", "Command:0", "Data Bytes:24",
      "Command execute ok!", "Identifier Code: 0xFE"};
  ASSERT_GE(printed.log.size(), 12u);
  EXPECT_EQ(std::vector<std::string>(printed.log.begin(), printed.log.begin() + 11),
            std::vector<std::string>(expected.begin(), expected.begin() + 11));
  const std::vector<std::string> identity(printed.log.begin() + 12, printed.log.end());
  EXPECT_EQ(identity, (std::vector<std::string>{
                          "ok!", "Device Type: 0x1A7E", "Minimum Preamble Number:5",
                          "Hart Reversion Number: 0x07", "Device Reversion Level: 0x02",
                          "Software Reversion Level: 0x0D", "Hardware Reversion Level: 0x03",
                          "physical_signal_code: 0", "Bits: 0", "Device ID: 0x3C5A01",
                          "Minimum preambles from Slave to Master: 5",
                          "Maximum numbers of device's variables: 4",
                          "Configuration Change Counter: 7", "Extended Field Device Status: 0",
                          "Manufacturer Identification Code : 0x60A3",
                          "Private Distributor Code: 0x60A3", "Device Profile: 1"}));
}

TEST(HartReply, ResponseCodesArePrintedButDecideNothing) {
  const std::pair<uint8_t, const char*> cases[] = {{0, "Command execute ok!"},
                                                   {6, "Device specific Command Error!"},
                                                   {8, "Update Failure!"},
                                                   {16, "Command Error!"},
                                                   {64, "Command execute fails"}};
  for (const auto& [code, text] : cases) {
    HartMaster master = Identified();
    master.memAddress = 4128;
    master.memCount = 1;
    Printed printed;
    CapturePrints(master, printed);
    // No preambles and a long address; the log ends with the single word read back.
    EXPECT_EQ(Receive(master, SlaveReply(0, true, 128, WordsLowFirst(4128, {7}), code), 128, true), 1);
    ASSERT_EQ(printed.log.size(), 15u);
    EXPECT_EQ(printed.log[3], "Long Address");
    EXPECT_EQ(printed.log[6], "Expansion Device Type_l: 0x1A");
    EXPECT_EQ(printed.log[7], "Expansion Device Type_h: 0x7E");
    EXPECT_EQ(printed.log[8], "Device Identifier:0x3C5A01");
    EXPECT_EQ(printed.log[11], text) << int{code};
    EXPECT_EQ(printed.log.back(), "Address: 0x1020 Value: 0x0007");
  }
}

// Three packed bytes unpack to four characters and six to eight; the 'x' fill shows that the
// string is terminated after them.
TEST(HartCodec, UnpackAsciiAndReverseBytes) {
  const std::pair<Bytes, std::string> texts[] = {
      {{0x04, 0x20, 0xC4}, "ABCD"},
      {{0x07, 0x18, 0x3F}, "A1 ?"},
      {{0x04, 0x20, 0xC4, 0x07, 0x18, 0x3F}, "ABCDA1 ?"},
  };
  for (const auto& [packed, text] : texts) {
    char unpacked[16];
    std::memset(unpacked, 'x', sizeof unpacked);
    UnpackAscii(packed.data(), unpacked, packed.size());
    EXPECT_EQ(std::string(unpacked), text);
  }
  const uint8_t wire[4] = {0x41, 0x20, 0x00, 0x00};
  float value = 0;
  // The wire order 0x41, 0x20, 0, 0 is reversed into the float, which then reads 10.0.
  ReverseBytes(wire, reinterpret_cast<uint8_t*>(&value), 4);
  EXPECT_EQ(value, 10.0f);
  // Three bytes fill the low three of a 32-bit field and leave its top.
  uint32_t number = 0xAB000000;
  const uint8_t serial[3] = {0x01, 0x23, 0x45};
  ReverseBytes(serial, reinterpret_cast<uint8_t*>(&number), 3);
  EXPECT_EQ(number, 0xAB012345u);
}

// Mode 2 returns 0 only when printing; without printing the same reply returns 1 and prints
// nothing.
TEST(HartUniversal, LoopCurrentModeTwoFailsOnlyWhenPrinting) {
  struct Case {
    uint8_t command;
    bool print;
    uint8_t result;
    std::string out;
  };
  const Case cases[] = {
      {6, false, 1, ""},
      {6, true, 0, "ok!\nPolling Address : 3\nStrange loop current mode!\n"},
      {7, true, 0, "ok!\nPolling Address : 3\nStrange loop current mode : 2!\n"},
  };
  for (const Case& c : cases) {
    HartMaster master = Identified();
    Printed printed;
    CapturePrints(master, printed);
    const Bytes reply = SlaveReply(5, true, c.command, {3, 2});
    EXPECT_EQ(Receive(master, reply, c.command, c.print), c.result) << int{c.command} << c.print;
    if (c.print) {
      // Every printed universal reply starts with its checksum, formatted as the parser does.
      const std::string checksum = Format("CheckSum: 0x%2x ", reply.back());
      EXPECT_EQ(printed.out, checksum + c.out);
    } else {
      EXPECT_EQ(printed.out, "");
    }
    // The polling address and mode are stored whatever the result.
    EXPECT_EQ(master.pollingAddress, 3);
    EXPECT_EQ(master.variables.loopCurrentMode, 2);
  }
}

TEST(HartUniversal, RepliesAreDecodedAndPrinted) {
  struct Case {
    uint8_t command;
    Bytes data;
    std::string out;  // after the checksum line
  };
  // Command 12's 24 packed bytes give 32 characters: "ABCDA1 ?" and 24 spaces. Command 13's last
  // three bytes 5, 1, 119 print as 2019 / 1 / 5.
  const Case cases[] = {
      {1, {0x2D, 0x41, 0x20, 0, 0}, "ok!\nPrimary Variable Unit: 0x2d\nPrimary Variable Value: 10.000000\n"},
      {2, {0x41, 0x20, 0, 0, 0x42, 0x48, 0, 0}, "ok!\nLoop Current: 10.000000 mA\nPercentage: 50.000000 %\n"},
      {8, {1, 2, 3, 4}, "ok!\nPV Classification Code: 1\nSV Classification Code: 2\nTV Classification Code: 3\nQV Classification Code: 4\n"},
      {12, {0x04, 0x20, 0xC4, 0x07, 0x18, 0x3F, 0x82, 0x08, 0x20, 0x82, 0x08, 0x20, 0x82, 0x08, 0x20,
            0x82, 0x08, 0x20, 0x82, 0x08, 0x20, 0x82, 0x08, 0x20},
       "\nUnzip Message: ABCDA1 ?" + std::string(24, ' ') + " \n"},
      {13, {0x04, 0x20, 0xC4, 0x07, 0x18, 0x3F, 0x82, 0x08, 0x20, 0x82, 0x08, 0x20, 0x82, 0x08, 0x20,
            0x82, 0x08, 0x20, 5, 1, 119},
       "\nUnzip Message: \nTAG: ABCDA1 ?\nDESCRIPTOR: " + std::string(16, ' ') + "\nDate: 2019 / 1 / 5 \n"},
      {16, {0x01, 0x23, 0x45}, "ok!\nFinal Assembly Number: 0x012345\n"},
  };
  for (const Case& c : cases) {
    HartMaster master = Identified();
    Printed printed;
    CapturePrints(master, printed);
    const Bytes reply = SlaveReply(5, true, c.command, c.data);
    EXPECT_EQ(Receive(master, reply, c.command, true), 1) << int{c.command};
    EXPECT_EQ(printed.out, Format("CheckSum: 0x%2x ", reply.back()) + c.out) << int{c.command};
  }
}

// Only the echo's last byte differs from the message that was sent.
TEST(HartUniversal, AWriteMessageWhoseEchoDiffersFailsAloudEvenSilently) {
  HartMaster master = Identified();
  master.variables.messageToWrite.fill(0x82);
  Bytes echo(24, 0x82);
  echo[23] = 0x83;
  Printed printed;
  CapturePrints(master, printed);
  // Printing is off, yet the failure text appears and message[0] is not written.
  EXPECT_EQ(Receive(master, SlaveReply(5, true, 17, echo), 17, false), 0);
  EXPECT_EQ(printed.out, "Write Message Fails!\n");
  EXPECT_EQ(master.variables.message[0], 0);
}

}  // namespace
}  // namespace tavro::test

namespace tavro {
namespace {

// Where fast mode ends a HART read: at the length the reply's byte count
// gives, preambles included, with its checksum good; a prefix is not yet a
// reply, a bad checksum never is, bytes after it are not its.
TEST(HartFrameEnd, AReplyIsCompleteAtItsByteCountWithItsChecksum) {
  sim::Bench bench;
  sim::Transmitter transmitter(bench);
  HartMaster master;
  master.masterFlag = 1;
  std::vector<std::vector<uint8_t>> replies;
  // Builds each request, lets the simulated transmitter answer it and keeps the whole reply; an
  // assertion failure ends only the lambda.
  const auto reply = [&](uint8_t preambles, uint8_t command) {
    ASSERT_TRUE(master.BuildRequest(preambles, command));
    const auto answer =
        sim::AnswerHartRequest(std::span(master.frame.data(), master.frameLength), transmitter, false);
    ASSERT_TRUE(answer.has_value());
    replies.push_back(*answer);
  };
  reply(8, 0);  // a short frame
  // The command 0 reply must be parsed so that the identity and preamble count are known before
  // the long-address read.
  ASSERT_EQ(test::Receive(master, replies.back(), 0), 1);
  master.memAddress = 4206;
  master.memCount = 25;
  reply(master.identity.requestPreambles, 128);  // a long frame of 50 data bytes
  for (const std::vector<uint8_t>& whole : replies) {
    const auto size = static_cast<uint32_t>(whole.size());
    // A whole reply is complete at exactly its own length.
    EXPECT_EQ(HartReplyComplete(whole.data(), size), size);
    // One byte short is not yet a reply.
    EXPECT_EQ(HartReplyComplete(whole.data(), size - 1), 0u);
    std::vector<uint8_t> longer = whole;
    longer.push_back(0xFF);
    // A trailing byte is not counted: the end is still the reply's own size.
    EXPECT_EQ(HartReplyComplete(longer.data(), size + 1), size);
    std::vector<uint8_t> bad = whole;
    bad.back() ^= 0x01;
    // Flipping one checksum bit makes a full-length reply incomplete.
    EXPECT_EQ(HartReplyComplete(bad.data(), size), 0u);
    const std::vector<uint8_t> preamblesOnly(5, 0xFF);
    // Preambles alone, with no delimiter, are never a reply.
    EXPECT_EQ(HartReplyComplete(preamblesOnly.data(), 5), 0u);
  }
}

}  // namespace
}  // namespace tavro
