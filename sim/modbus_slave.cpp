/*
 * Answers Modbus RTU register reads (03), single writes (06) and multiple writes (16) against a
 * RegisterBank. ScanRtuRequest finds the frame length its function code implies and checks the CRC
 * before a frame is passed on. AnswerRtuRequest filters by address, runs the request on the bank
 * and builds the normal reply or an exception; broadcasts may change the bank but are never
 * answered. RefuseWrite and AcknowledgeUnheldWrite build, without touching any bank, the exception
 * or plain acknowledgement for writes that touch listed registers.
 */
#include "sim/modbus_slave.h"

#include "link/crc16.h"

namespace tavro::sim {
namespace {

constexpr uint8_t kRead = 0x03;
constexpr uint8_t kWriteOne = 0x06;
constexpr uint8_t kWriteMany = 0x10;
// 125 registers are 250 bytes, which still fit the one-byte count of a read reply; 123 is the
// matching limit for writes.
constexpr uint16_t kMaxRead = 125;
constexpr uint16_t kMaxWrite = 123;

uint16_t Be16(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

void PutBe16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value & 0xFF));
}

std::vector<uint8_t> Exception(uint8_t address, uint8_t function, uint8_t code) {
  std::vector<uint8_t> reply{address, static_cast<uint8_t>(function | 0x80), code};
  // An exception is five bytes: address, function with bit 7 set, code and CRC.
  AppendCrc(reply);
  return reply;
}

}  // namespace

void AppendCrc(std::vector<uint8_t>& frame) {
  const uint16_t crc = Crc16(frame.data(), frame.size());
  // The CRC goes out low byte first, unlike the big-endian register data.
  frame.push_back(static_cast<uint8_t>(crc & 0xFF));
  frame.push_back(static_cast<uint8_t>(crc >> 8));
}

bool CrcMatches(std::span<const uint8_t> frame) {
  // Fewer than three bytes cannot hold even one byte plus a CRC.
  if (frame.size() < 3) return false;
  const size_t n = frame.size() - 2;
  const uint16_t crc = Crc16(frame.data(), n);
  return frame[n] == (crc & 0xFF) && frame[n + 1] == (crc >> 8);
}

FrameScan ScanRtuRequest(std::span<const uint8_t> pending) {
  if (pending.size() < 2) return FrameScan::NeedMore();
  size_t length = 0;
  // Reads and single writes are 8 bytes; a multiple write is 7 header bytes, the byte count at
  // index 6, then the CRC, so two registers make 9 + 4 = 13.
  switch (pending[1]) {
    case kRead:
    case kWriteOne:
      length = 8;
      break;
    case kWriteMany:
      if (pending.size() < 7) return FrameScan::NeedMore();
      length = 9u + pending[6];
      break;
    default:
      // Unknown function codes drop one byte so that scanning can resync on the next.
      return FrameScan::Skip(1);
  }
  if (pending.size() < length) return FrameScan::NeedMore();
  // A bad CRC also drops a single byte, so a frame beginning inside this one is not lost.
  return CrcMatches(pending.first(length)) ? FrameScan::Frame(length) : FrameScan::Skip(1);
}

namespace {

// A write (06 or 16) to us that touches one of `regs`.
bool WriteTouches(std::span<const uint8_t> frame, uint8_t ownAddress, const std::vector<uint16_t>& regs) {
  if (regs.empty() || frame.size() < 8 || frame[0] != ownAddress) return false;
  const uint8_t function = frame[1];
  if (function != kWriteOne && function != kWriteMany) return false;
  const uint16_t first = Be16(frame, 2);
  const uint16_t count = function == kWriteOne ? 1 : Be16(frame, 4);
  for (uint16_t reg : regs) {
    // Tests first ≤ reg < first + count; with first 100 and count 3, registers 100–102 match.
    if (reg >= first && reg - first < count) return true;
  }
  return false;
}

}  // namespace

std::optional<std::vector<uint8_t>> RefuseWrite(std::span<const uint8_t> frame, uint8_t ownAddress,
                                                const std::vector<uint16_t>& refused) {
  if (!WriteTouches(frame, ownAddress, refused)) return std::nullopt;
  return Exception(ownAddress, frame[1], kDeviceFailure);
}

std::optional<std::vector<uint8_t>> AcknowledgeUnheldWrite(std::span<const uint8_t> frame, uint8_t ownAddress,
                                                           const std::vector<uint16_t>& unheld) {
  if (!WriteTouches(frame, ownAddress, unheld)) return std::nullopt;
  // Both acknowledgements repeat the request's address, function, first
  // register and its value or count.
  std::vector<uint8_t> reply(frame.begin(), frame.begin() + 6);
  // Unlike the single-write echo, this acknowledgement gets a fresh CRC over its six bytes.
  AppendCrc(reply);
  return reply;
}

std::optional<std::vector<uint8_t>> AnswerRtuRequest(std::span<const uint8_t> frame,
                                                     uint8_t ownAddress, RegisterBank& bank,
                                                     bool exceptionFault) {
  const uint8_t address = frame[0];
  // Address 0 is a broadcast: writes are carried out but no reply is sent.
  const bool broadcast = address == 0;
  if (address != ownAddress && !broadcast) return std::nullopt;
  const uint8_t function = frame[1];
  if (exceptionFault) {
    // With the exception fault set, nothing reaches the bank; broadcasts still get no reply.
    if (broadcast) return std::nullopt;
    return Exception(address, function, kDeviceFailure);
  }
  const uint16_t first = Be16(frame, 2);
  std::vector<uint8_t> reply;
  uint8_t code = 0;
  switch (function) {
    case kRead: {
      // Broadcast reads are dropped before touching the bank.
      if (broadcast) return std::nullopt;
      const uint16_t count = Be16(frame, 4);
      if (count < 1 || count > kMaxRead) {
        code = kIllegalValue;
        break;
      }
      std::vector<uint16_t> words(count);
      code = bank.ReadRegisters(first, count, words.data());
      if (code != 0) break;
      // count × 2 fits one byte because count is at most 125.
      reply = {address, kRead, static_cast<uint8_t>(count * 2)};
      for (uint16_t w : words) PutBe16(reply, w);
      AppendCrc(reply);
      break;
    }
    case kWriteOne: {
      const uint16_t value = Be16(frame, 4);
      code = bank.WriteRegisters(first, 1, &value);
      if (code != 0) break;
      // The single-write reply is the whole request, CRC included, so no new CRC is computed.
      reply.assign(frame.begin(), frame.end());  // the echo of the request
      break;
    }
    case kWriteMany: {
      const uint16_t count = Be16(frame, 4);
      // The byte count must be exactly twice the register count, or the frame is refused with an
      // illegal-value exception.
      if (count < 1 || count > kMaxWrite || frame[6] != count * 2) {
        code = kIllegalValue;
        break;
      }
      std::vector<uint16_t> words(count);
      for (uint16_t i = 0; i < count; ++i) words[i] = Be16(frame, 7 + 2u * i);
      code = bank.WriteRegisters(first, count, words.data());
      if (code != 0) break;
      reply.assign(frame.begin(), frame.begin() + 6);
      AppendCrc(reply);
      break;
    }
    default:
      code = kIllegalFunction;
  }
  if (broadcast) return std::nullopt;
  // Bank errors and range checks return their own codes in a five-byte exception; only addressed
  // requests reach here.
  if (code != 0) return Exception(address, function, code);
  return reply;
}

}  // namespace tavro::sim
