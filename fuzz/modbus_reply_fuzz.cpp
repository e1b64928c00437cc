// The Modbus RTU master's reply: where a fast read ends it, and the check
// that decides whether anything of it is taken.
#include <algorithm>
#include <array>

#include "fuzz_support.h"
#include "link/crc16.h"
#include "link/frame_end.h"
#include "link/modbus_reply.h"

using namespace tavro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  constexpr uint8_t kFunctions[] = {0x03, 0x06, 0x10};
  const uint8_t function = kFunctions[in.Byte() % 3];
  const uint8_t slave = in.Byte();
  const uint16_t registers = in.Byte() % 126;
  // A read takes at most the master's frame.
  const std::vector<uint8_t> bytes = in.Take(256);
  std::array<uint8_t, 256> frame{};
  std::copy(bytes.begin(), bytes.end(), frame.begin());
  const auto received = static_cast<uint32_t>(bytes.size());

  const uint32_t end = ModbusReplyComplete(frame.data(), received, function);
  FUZZ_CHECK(end <= received);
  const uint32_t taken = end != 0 ? end : received;
  const uint16_t length = CheckModbusReply(frame.data(), taken, slave, function, registers);
  if (length != 0) {
    FUZZ_CHECK(length + 5u == taken);
    FUZZ_CHECK(frame[0] == slave && frame[1] == function);
    if (function == 0x03) FUZZ_CHECK(length == registers * 2u && frame[2] == length);
    // As the master hands the registers over: inside the frame.
    SwapWordBytes(&frame[3], length);
  }
  // A sound reply to this request that a fast read ends is taken.
  if (end != 0 && frame[0] == slave && frame[1] == function &&
      (function != 0x03 || frame[2] == registers * 2u)) {
    FUZZ_CHECK(length + 5u == end);
  }
  return 0;
}
