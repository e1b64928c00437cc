// The HART master's reply: where a fast read ends it, the header and every
// command's parser (printing or not), and packed ASCII.
#include <algorithm>
#include <array>
#include <cstring>

#include "fuzz_support.h"
#include "hart/hart_codec.h"
#include "hart/hart_frame_end.h"
#include "hart/hart_master.h"

using namespace tavro;

namespace {

// Every command with a parser, and two without.
constexpr uint8_t kCommands[] = {0,  1,  2,  3,  6,  7,  8,  12, 13, 14, 15,  16,
                                 17, 18, 19, 20, 22, 128, 129, 4, 130};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const uint8_t command = kCommands[in.Byte() % std::size(kCommands)];
  const uint8_t flags = in.Byte();
  const bool print = (flags & 1) != 0;
  HartMaster master;
  std::string printed;
  master.printer = {[&printed](const std::string& line) { printed += line + "\n"; },
                    [&printed](const std::string& text) { printed += text; }};
  master.masterFlag = flags >> 7;
  master.memAddress = in.Word();
  master.memCount = in.Byte() % (HartMaster::kMostWordsWritten + 1);
  std::vector<uint16_t> words(master.memCount);
  for (size_t i = 0; i < words.size(); ++i) words[i] = static_cast<uint16_t>(master.memAddress + i);
  master.memSource = words.data();
  if (command == 17) {
    const std::vector<uint8_t> message = in.Take(24);
    std::copy(message.begin(), message.end(), master.variables.messageToWrite.begin());
  }
  const uint8_t preambles = flags & 0x0E;  // 0 to 14

  // The request is in the frame when the reply overwrites its start.
  const bool built = master.BuildRequest(preambles, command);
  const std::vector<uint8_t> reply = in.Take(HartMaster::kReadSize);
  std::copy(reply.begin(), reply.end(), master.frame.begin());
  const auto received = static_cast<uint32_t>(reply.size());

  const uint32_t end = HartReplyComplete(master.frame.data(), received);
  FUZZ_CHECK(end <= received);
  const uint32_t taken = (flags & 0x10) != 0 && end != 0 ? end : received;
  const uint8_t accepted = master.ParseReply(taken, command, print);
  FUZZ_CHECK(accepted <= 1);
  if (!built) FUZZ_CHECK(accepted == 0);
  if (accepted != 0 && command == 128) {
    // The words ReadWords hands out lie inside the bytes received.
    FUZZ_CHECK(master.memReplyData >= 0);
    FUZZ_CHECK(static_cast<size_t>(master.memReplyData) + 2 + 2u * master.memCount <= taken);
  }
  // The texts the parsers keep end inside their arrays.
  const HartDeviceVariables& v = master.variables;
  FUZZ_CHECK(std::memchr(v.message.data(), 0, v.message.size()) != nullptr);
  FUZZ_CHECK(std::memchr(v.tag.data(), 0, v.tag.size()) != nullptr);
  FUZZ_CHECK(std::memchr(v.descriptor.data(), 0, v.descriptor.size()) != nullptr);
  FUZZ_CHECK(std::memchr(v.longTag.data(), 0, v.longTag.size()) != nullptr);

  // Packed ASCII of any length into exactly the room it is documented to
  // fill: four characters per whole group of three and the end byte.
  std::vector<char> text(reply.size() / 3 * 4 + 1, 'x');
  UnpackAscii(reply.data(), text.data(), reply.size());
  FUZZ_CHECK(text.back() == 0);
  for (size_t i = 0; i + 1 < text.size(); ++i) FUZZ_CHECK(text[i] >= 0x20 && text[i] <= 0x5F);
  return 0;
}
