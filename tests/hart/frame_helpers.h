#pragma once
// Replies as a device would send them, written into the master's frame as a
// read would leave them, and a printer that keeps what the master printed.
#include <cstdint>
#include <string>
#include <vector>

#include "hart/hart_codec.h"
#include "hart/hart_master.h"

namespace tavro::test {

struct Printed {
  std::vector<std::string> log;
  std::string out;
};

inline void CapturePrints(HartMaster& master, Printed& printed) {
  master.printer = {[&printed](const std::string& line) { printed.log.push_back(line); },
                    [&printed](const std::string& text) { printed.out += text; }};
}

// Preambles, delimiter 0x06 (short) or 0x86 (long), the address, command,
// byte count (2 + data), response code, device status 0, data, checksum.
inline std::vector<uint8_t> SlaveReply(size_t preambles, bool longAddress, uint8_t command,
                                       const std::vector<uint8_t>& data, uint8_t responseCode = 0) {
  std::vector<uint8_t> reply(preambles, 0xFF);
  const size_t start = reply.size();
  reply.push_back(longAddress ? 0x86 : 0x06);
  if (longAddress) {
    reply.insert(reply.end(), {0x9A, 0x7E, 0x3C, 0x5A, 0x01});
  } else {
    reply.push_back(0x80);
  }
  reply.push_back(command);
  reply.push_back(static_cast<uint8_t>(data.size() + 2));
  reply.push_back(responseCode);
  reply.push_back(0);
  reply.insert(reply.end(), data.begin(), data.end());
  reply.push_back(XorChecksum(reply.data() + start, reply.size() - start));
  return reply;
}

// As a read leaves them: the bytes at the start of the frame, over the
// request that was there (the 0xFF fill and the request's own bytes).
inline uint8_t Receive(HartMaster& master, const std::vector<uint8_t>& reply, uint8_t command,
                       bool print = false) {
  std::copy(reply.begin(), reply.end(), master.frame.begin());
  return master.ParseReply(reply.size(), command, print);
}

// The 22 data bytes of a command 0 reply for the simulated transmitter's
// identity.
inline std::vector<uint8_t> IdentityData() {
  return {254,  0x1A, 0x7E, 5,    7,    2, 13, 3 << 3, 0, 0x3C, 0x5A,
          0x01, 5,    4,    0x00, 0x07, 0, 0x60, 0xA3, 0x60, 0xA3, 1};
}

}  // namespace tavro::test
