/*
 * Carries one HART exchange through the master. BuildRequest lays out the preambles, delimiter,
 * address, command, the command's own bytes and the checksum in `frame`. Transact writes that
 * frame and reads the reply back into the same `frame`. ParseReply then skips the 0xFF preambles,
 * and DecodeHeader finds the first data byte for the command's parser. Identify, ReadWords and
 * WriteWords set the fields the builders read before they call Transact.
 */
#include "hart/hart_master.h"

#include "hart/hart_codec.h"
#include "hart/hart_commands.h"
#include "hart/hart_frame_end.h"
#include "hart/hart_reply_check.h"
#include "link/fast_mode.h"
#include "link/frame_end.h"
#include "link/serial_port.h"

namespace tavro {
namespace {

constexpr uint8_t kShortDelimiter = 0x02;
constexpr uint8_t kLongDelimiter = 0x82;
constexpr uint8_t kFill = 0xFF;

// Maps the reply's response code to a log line; any code not listed reads as a failure.
const char* ResponseText(uint8_t code) {
  switch (code) {
    case 0: return "Command execute ok!";
    case 6: return "Device specific Command Error!";
    case 8: return "Update Failure!";
    case 16: return "Command Error!";
    default: return "Command execute fails";
  }
}

}  // namespace

void HartMaster::Log(const std::string& line) const {
  if (printer.logLine) printer.logLine(line);
}

void HartMaster::Output(const std::string& text) const {
  if (printer.standardOutput) printer.standardOutput(text);
}

// Each byte takes five characters, such as "0x1F ", so that is the space reserved.
void HartMaster::DumpBytes(size_t count) const {
  std::string line;
  line.reserve(count * 5);
  for (size_t i = 0; i < count; ++i) line += Format("0x%02X ", frame[i]);
  Log(line);
}

bool HartMaster::BuildRequest(uint8_t preambles, uint8_t command) {
  const HartCommandEntry* entry = FindHartCommand(command);
  if (entry == nullptr) return false;
  // The worst request (129 of 125 words) needs 263 bytes after its
  // preambles; a device may ask for up to 255 preambles.
  if (command == 129 && memCount > kMostWordsWritten) return false;
  // Command 129 counts the delimiter, five address bytes, command, byte count, four more bytes,
  // two per word and the checksum: 263 for 125 words. Every other command gets 32 data bytes.
  const size_t bodyBytes = command == 129 ? 1 + 5 + 1 + 1 + 4 + 2u * memCount + 1 : 1 + 5 + 1 + 1 + 32 + 1;
  // A 125-word write leaves room for at most 21 preambles (21 + 263 = 284).
  if (preambles + bodyBytes > kFrameSize) return false;

  frame.fill(kFill);
  frameLength = 0;
  for (int i = 0; i < preambles; ++i) Append(kFill);
  // The checksum covers the delimiter onward, never the preambles.
  const size_t checksumStart = frameLength;
  if (command == 0) {
    Append(kShortDelimiter);
    // Command 0 uses the short frame: the master bit in bit 7 and the polling address in bits 0-5.
    Append(static_cast<uint8_t>((masterFlag & 1) << 7 | (pollingAddress & 0x3F)));
  } else {
    Append(kLongDelimiter);
    // Every other command uses the long address from the stored identity: six bits of the device
    // type's high byte, then its low byte, then the 24-bit device id, most significant byte first.
    Append(static_cast<uint8_t>((masterFlag & 1) << 7 | ((identity.expandedDeviceType >> 8) & 0x3F)));
    Append(static_cast<uint8_t>(identity.expandedDeviceType & 0xFF));
    Append(static_cast<uint8_t>(identity.deviceId >> 16));
    Append(static_cast<uint8_t>(identity.deviceId >> 8));
    Append(static_cast<uint8_t>(identity.deviceId));
  }
  Append(command);
  entry->build(*this);
  Append(XorChecksum(frame.data() + checksumStart, frameLength - checksumStart));
  return true;
}

size_t HartMaster::DecodeHeader(size_t delimiter, size_t received, bool print) {
  const uint8_t d = frame[delimiter];
  replyLongAddress = (d & 0x80) != 0;
  const size_t addressLength = replyLongAddress ? 5 : 1;
  // Delimiter, address, command, byte count and the two status bytes.
  const size_t data = delimiter + 1 + addressLength + 1 + 1 + 2;
  // Data equal to received still passes; the parser is left to find its data and checksum inside
  // the received bytes.
  if (data > received) return 0;
  if (!print) return data;

  const uint8_t* a = frame.data() + delimiter + 1;
  // The delimiter's bits 0-2 give the frame type, bits 3-4 the physical layer and bits 5-6 the
  // expansion bytes.
  Log((d & 0x07) == 2 ? "Master To Slave Package" : "Slave To Master Package");
  Log((d & 0x18) != 0 ? "PSK physical layer" : "FSK physical layer");
  Log(Format("Expansion Byte:0x%02X", (d >> 5) & 0x03));
  Log(replyLongAddress ? "Long Address" : "Short Address");
  Log((a[0] & 0x80) != 0 ? "Primary Master" : "Secondary Master");
  Log((a[0] & 0x40) != 0 ? "Burst Mode On" : "Burst Mode off");
  if (replyLongAddress) {
    Log(Format("Expansion Device Type_l: 0x%02X", a[0] & 0x3F));
    Log(Format("Expansion Device Type_h: 0x%02X", a[1]));
    Log(Format("Device Identifier:0x%02X", unsigned{a[2]} << 16 | unsigned{a[3]} << 8 | a[4]));
  } else {
    Log(Format("Device Identifier:0x%02X", a[0] & 0x3F));
  }
  const uint8_t* after = a + addressLength;
  Log(Format("Command:%u", after[0]));
  Log(Format("Data Bytes:%u", after[1]));
  // after[2] is the first status byte, the response code.
  Log(ResponseText(after[2]));
  return data;
}

uint8_t HartMaster::ParseReply(size_t received, uint8_t command, bool print) {
  const HartCommandEntry* entry = FindHartCommand(command);
  if (entry == nullptr || received == 0) return 0;
  // No more than kReadSize bytes were ever read into `frame`, so a larger count is clamped to it.
  if (received > kReadSize) received = kReadSize;
  frameLength = static_cast<uint16_t>(received);
  size_t delimiter = 0;
  while (delimiter < received && frame[delimiter] == kFill) ++delimiter;
  if (delimiter >= received) {
    if (print) Log("fails!");
    return 0;
  }
  const size_t data = DecodeHeader(delimiter, received, print);
  if (data == 0) {
    if (print) Log("fails!");
    return 0;
  }
  return entry->parse(*this, data, delimiter, print) & 0xFF;
}

uint8_t HartMaster::Transact(SerialPort& port, uint8_t preambles, uint8_t command, bool print) {
  if (!BuildRequest(preambles, command)) return 0;
  if (print) {
    Log("Command --> ");
    DumpBytes(frameLength);
  }
  uint32_t written = 0;
  // A write that sends nothing is only logged; the read still waits for a reply.
  port.Write(frame.data(), frameLength, &written);
  if (print && written == 0) Log("Write Out Error!\n");

  uint32_t received = 0;
  // Fast mode: the reply ends at the length its byte count gives.
  port.Read(frame.data(), kReadSize, &received, FastMode() ? FrameEnd(HartReplyComplete) : FrameEnd());
  if (received == 0) {
    if (print) Log("No Reponse!\n");
    return 0;
  }
  if (print) {
    Log(Format("Reponse %u bytes --> ", received));
    DumpBytes(received);
  }
  return ParseReply(received, command, print);
}

bool HartMaster::Identify(SerialPort& port, uint8_t master) {
  masterFlag = master;
  // Identify always uses polling address 0 and 8 preambles, because identity.requestPreambles
  // holds the device's count only after this reply is parsed.
  pollingAddress = 0;
  return Transact(port, kIdentifyPreambles, 0, false) != 0;
}

const uint8_t* HartMaster::ReadWords(SerialPort& port, uint16_t address, uint16_t count, bool print) {
  memAddress = address;
  memCount = count;
  if (Transact(port, identity.requestPreambles, 128, print) == 0) return nullptr;
  // The words sit two bytes past the memReplyData the parser set. They live inside `frame`, so the
  // next exchange overwrites them.
  return frame.data() + memReplyData + 2;
}

uint8_t HartMaster::WriteWords(SerialPort& port, uint16_t address, uint16_t count,
                               const uint16_t* words, bool print) {
  // Refusing here leaves memAddress, memCount and memSource as they were.
  if (count > kMostWordsWritten) return 0;
  memAddress = address;
  memCount = count;
  memSource = words;
  return Transact(port, identity.requestPreambles, 129, print);
}

}  // namespace tavro
