/*
 * Drives the bench meter over a serial port. SendCommand copies a command into the port's shared
 * text buffer, ends it with a line feed and writes it. MeterRead reuses the same buffer for the
 * reply, so each command's text is overwritten by its own answer. The count field is reset before
 * every write and read.
 */
#include "procedures/meter_port.h"

#include <algorithm>
#include <string_view>

#include "link/clock.h"
#include "link/fast_mode.h"
#include "link/frame_end.h"

namespace tavro {
namespace {

constexpr int kCommandPauseMs = 300;
constexpr uint32_t kReplyMax = 100;
constexpr size_t kReadingLength = 15;

void SendCommand(MeterPort& port, std::string_view command) {
  // A command is cut to fit the 128-byte buffer, always leaving room for the line feed.
  const size_t length = std::min(command.size(), port.text.size() - 1);
  std::copy_n(command.data(), length, port.text.data());
  port.text[length] = '\n';
  port.count = 0;
  port.Write(reinterpret_cast<const uint8_t*>(port.text.data()), static_cast<uint32_t>(length + 1),
             &port.count);
}

}  // namespace

bool OpenMeterPort(MeterPort& port, const std::string& portName) {
  return port.Open(portName, 9600, 8, 0, 0);
}

void MeterSetupCurrent(MeterPort& port) {
  port.mode = 1;
  for (std::string_view command :
       {":syst:rem", "*CLS", ":sense:func \"current:dc\"", ":sense:curr:dc:range:auto on",
        ":sense:curr:dc:nplc 10", ":sense:zero:auto on"}) {
    SendCommand(port, command);
    clock::Sleep(kCommandPauseMs);
  }
}

std::string MeterRead(MeterPort& port) {
  SendCommand(port, ":READ?");
  clock::Sleep(kCommandPauseMs);
  port.count = 0;
  // Fast mode: the reading ends at its line end, not after the silence.
  const FrameEnd end = FastMode() ? FrameEnd(LineComplete) : FrameEnd();
  if (!port.Read(reinterpret_cast<uint8_t*>(port.text.data()), kReplyMax, &port.count, end)) port.count = 0;
  const size_t received = std::min<size_t>(port.count, kReplyMax);
  std::string reply(port.text.data(), received);
  // The reply is cut to 15 characters, the length of the meter's standard reading such as
  // +4.00012345E-03.
  if (reply.size() > kReadingLength) reply.resize(kReadingLength);
  return reply;
}

}  // namespace tavro
