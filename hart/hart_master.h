#pragma once
// The HART master of the data-link layer: builds a request in its 284-byte
// frame, writes it to the HART modem port, reads the reply once (up to 256
// bytes, so an exchange normally lasts the port's whole read time-out),
// finds the reply among the received bytes and hands it to the command's
// parser. One object serves the whole program and has no lock: exactly one
// thread may use it at a time (the monitor thread while it runs, the
// user-interface thread otherwise).
//
// Every read of the reply stays inside the bytes received: a reply too short
// for its header, its data or its checksum, or made only of 0xFF, is
// rejected, never parsed from what the frame held before.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "hart/hart_records.h"

namespace tavro {

class SerialPort;

// Where the master's texts go: lines of the log box, and the universal
// commands' text on the process's standard output.
struct HartPrinter {
  std::function<void(const std::string& line)> logLine;
  std::function<void(const std::string& text)> standardOutput;
};
class HartMaster {
 public:
  static constexpr size_t kFrameSize = 284;
  static constexpr size_t kReadSize = 256;
  // A command 129 byte count is one byte: 4 + 2 x 126 would wrap.
  static constexpr uint16_t kMostWordsWritten = 125;
  static constexpr uint8_t kIdentifyPreambles = 8;

  std::array<uint8_t, kFrameSize> frame{};
  // Request length while building; after a read, the bytes received.
  uint16_t frameLength = 0;
  uint8_t masterFlag = 0;      // bit 0: 1 primary, 0 secondary master
  uint8_t pollingAddress = 0;  // bits 0-5
  bool replyLongAddress = false;
  HartDeviceIdentity identity{};
  HartDeviceVariables variables{};
  uint16_t memAddress = 0;
  uint16_t memCount = 0;
  const uint16_t* memSource = nullptr;
  // Position in `frame` of the first data byte of the last command 128 or
  // 129 reply a parser examined; -1 before the first.
  int memReplyData = -1;
  HartPrinter printer;

  // One exchange: 1 when the command's parser accepted the reply, 0 when it
  // rejected it, nothing arrived, or the request could not be built (no
  // command in the slot, a frame too long): then nothing is sent.
  uint8_t Transact(SerialPort& port, uint8_t preambles, uint8_t command, bool print);
  // Command 0 at polling address 0, one attempt; the identity then holds the
  // device's values and later requests use its long address.
  bool Identify(SerialPort& port, uint8_t master);
  // Command 128: the `count` words (least significant byte first, the
  // transmitter's and the host's order) inside `frame`, valid until the next
  // exchange; null when the exchange was not accepted.
  const uint8_t* ReadWords(SerialPort& port, uint16_t address, uint16_t count, bool print);
  // Command 129; nonzero when written and echoed. More than 125 words are
  // refused without sending anything.
  uint8_t WriteWords(SerialPort& port, uint16_t address, uint16_t count, const uint16_t* words,
                     bool print);

  // The halves of Transact apart from the line, for the frames' tests.
  // BuildRequest fills `frame` and `frameLength`; false: nothing to send.
  bool BuildRequest(uint8_t preambles, uint8_t command);
  // The reply's `received` bytes are at the start of `frame`.
  uint8_t ParseReply(size_t received, uint8_t command, bool print);

  // Builders and parsers append and print through these.
  void Append(uint8_t byte) { frame[frameLength++] = byte; }
  void Log(const std::string& line) const;
  void Output(const std::string& text) const;

 private:
  void DumpBytes(size_t count) const;
  // Decodes (and prints) the header at `delimiter`; returns the position of
  // the first data byte, or 0 when the header lies beyond `received`.
  size_t DecodeHeader(size_t delimiter, size_t received, bool print);
};

}  // namespace tavro
