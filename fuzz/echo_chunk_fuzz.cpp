// The echo-data reply: a chunk of samples with its markers, checked by its
// word sum, address and exact length.
#include <span>

#include "echo/echo_frames.h"
#include "fuzz_support.h"

using namespace tavro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const uint8_t address = in.Byte();
  const uint32_t count = in.Word() % 1024;
  // Exactly the bytes received, so that a read past them is seen.
  const std::vector<uint8_t> reply = in.Rest();
  const std::optional<EchoChunk> chunk = ParseEchoReply(std::span(reply), address, count);
  if (chunk) {
    FUZZ_CHECK(reply.size() == EchoReplyLength(count));
    FUZZ_CHECK(reply[0] == address && reply[1] == kEchoChunkCode);
    FUZZ_CHECK(EchoWordSum(reply) == 0);
    FUZZ_CHECK(chunk->samples.size() == count);
    for (uint32_t i = 0; i < count; ++i) {
      FUZZ_CHECK(static_cast<uint16_t>(chunk->samples[i]) == (reply[16 + 2 * i] | reply[17 + 2 * i] << 8));
    }
  }
  // The request the chunk answers checks as a reply's words do.
  const auto request = EchoRequestFrame(address, static_cast<uint16_t>(count * 7), static_cast<uint16_t>(count));
  FUZZ_CHECK(EchoWordSum(request) == 0);
  return 0;
}
