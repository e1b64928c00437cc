/*
 * Connects the simulated serial line to the Transmitter. ModeOf picks HART, Modbus or deaf from
 * the line's parity and baud, Scan cuts the pending bytes into frames, and Handle answers one
 * frame at a time. In Modbus mode the second byte sorts a frame into an echo begin or end (2
 * bytes), an echo chunk request (8 bytes) or an ordinary RTU request. Faults can bend the answers.
 * Both methods work out the mode again for every frame, so a baud or address written to the
 * registers applies from the next frame on.
 */
#include "sim/transmitter_line.h"

#include <algorithm>

#include "sim/echo_curve.h"
#include "sim/hart_slave.h"
#include "sim/modbus_slave.h"

namespace tavro::sim {
namespace {

constexpr uint8_t kEchoChunk = 0xFF;
constexpr uint8_t kEchoBegin = 0xAA;
constexpr uint8_t kEchoEnd = 0xBB;
constexpr size_t kEchoRequestLength = 8;
constexpr uint8_t kReadHolding = 0x03;

}  // namespace

// HART needs odd parity at 1200 baud and HART switched on, while Modbus needs the line's baud to
// equal the baud in effect now. With odd parity the Modbus baud is never checked.
TransmitterLine::Mode TransmitterLine::ModeOf(const LineState& line) const {
  if (line.oddParity) {
    return line.baud == 1200 && transmitter_.HartEnabled() ? Mode::kHart : Mode::kDeaf;
  }
  return line.baud == transmitter_.ModbusBaud() ? Mode::kModbus : Mode::kDeaf;
}

FrameScan TransmitterLine::Scan(std::span<const uint8_t> pending, const LineState& line) {
  switch (ModeOf(line)) {
    // A deaf line drops every pending byte, so nothing piles up while the settings don't match.
    case Mode::kDeaf: return FrameScan::Skip(pending.size());
    case Mode::kHart: return ScanHartRequest(pending);
    case Mode::kModbus: break;
  }
  // The second byte decides the frame's kind, so fewer than two bytes can't be classified yet.
  if (pending.size() < 2) return FrameScan::NeedMore();
  switch (pending[1]) {
    case kEchoBegin:
    case kEchoEnd:
      return FrameScan::Frame(2);
    case kEchoChunk:
      if (pending.size() < kEchoRequestLength) return FrameScan::NeedMore();
      // An 8-byte run that doesn't parse drops only its first byte, so the scan resynchronises one
      // byte on.
      return ParseEchoRequest(pending.first(kEchoRequestLength)) ? FrameScan::Frame(kEchoRequestLength)
                                                                 : FrameScan::Skip(1);
    default:
      return ScanRtuRequest(pending);
  }
}

std::optional<Reply> TransmitterLine::Handle(std::span<const uint8_t> frame, const LineState& line,
                                             const Faults& faults) {
  const Mode mode = ModeOf(line);
  if (mode == Mode::kHart) {
    auto bytes = AnswerHartRequest(frame, transmitter_, faults.exceptionReplies);
    if (!bytes) return std::nullopt;
    return Reply{std::move(*bytes), {}, {}};
  }
  if (mode != Mode::kModbus) return std::nullopt;
  const uint8_t address = transmitter_.ModbusAddress();
  // Begin and end frames are never answered; one for another address changes nothing.
  if (frame.size() == 2 && (frame[1] == kEchoBegin || frame[1] == kEchoEnd)) {
    if (frame[0] == address) {
      if (frame[1] == kEchoBegin) transmitter_.BeginEcho();
      else transmitter_.EndEcho();
    }
    return std::nullopt;
  }
  if (frame.size() == kEchoRequestLength && frame[1] == kEchoChunk) {
    std::optional<EchoRequest> request = ParseEchoRequest(frame);
    if (!request || request->address != address) return std::nullopt;
    // A negative cap means none. With a cap of 100, a request for 500 samples is answered with
    // 100.
    if (faults.echoSamplesAtMost >= 0 && request->count > faults.echoSamplesAtMost) {
      request->count = static_cast<uint16_t>(faults.echoSamplesAtMost);
    }
    auto bytes = transmitter_.EchoChunkReply(*request);
    if (!bytes) return std::nullopt;
    return Reply{std::move(*bytes), {}, {}};
  }
  if (auto refused = RefuseWrite(frame, address, faults.refusedWrites)) return Reply{std::move(*refused), {}, {}};
  if (auto unheld = AcknowledgeUnheldWrite(frame, address, faults.unheldWrites)) {
    return Reply{std::move(*unheld), {}, {}};
  }
  // Only the first 6 bytes are kept because the count changes and the CRC is recomputed. With a
  // count of 10: extraRegisters 3 gives 13, -3 gives 7, and -20 gives max(1, -10) = 1.
  if (faults.extraRegisters != 0 && frame.size() == 8 && frame[1] == kReadHolding) {
    // Answered as if the request had asked for another count.
    std::vector<uint8_t> asked(frame.begin(), frame.begin() + 6);
    const int count = std::max(1, (asked[4] << 8 | asked[5]) + faults.extraRegisters);
    asked[4] = static_cast<uint8_t>(count >> 8);
    asked[5] = static_cast<uint8_t>(count & 0xFF);
    AppendCrc(asked);
    auto bytes = AnswerRtuRequest(asked, address, transmitter_, faults.exceptionReplies);
    if (!bytes) return std::nullopt;
    return Reply{std::move(*bytes), {}, {}};
  }
  auto bytes = AnswerRtuRequest(frame, address, transmitter_, faults.exceptionReplies);
  if (!bytes) return std::nullopt;
  // The old CRC is dropped and the address byte replaced before a new CRC is added. address % 247
  // + 1 turns 1 into 2 and 247 into 1, so it always differs from any address 1-247.
  if (faults.otherAddress && bytes->size() > 2) {
    bytes->resize(bytes->size() - 2);
    (*bytes)[0] = static_cast<uint8_t>(address % 247 + 1);
    AppendCrc(*bytes);
  }
  return Reply{std::move(*bytes), {}, {}};
}

}  // namespace tavro::sim
