/*
 * Builds the requests and checks the replies of commands 128 and 129, using the master's
 * memAddress, memCount and memSource, which the caller sets before the exchange. Both parsers
 * first store the data offset in memReplyData. They then pass the reply through the shared length
 * and checksum test. Finally they require the reply to echo the requested address and, for a
 * write, the count.
 */
#include "hart/memory_commands.h"

#include "hart/hart_master.h"
#include "hart/hart_reply_check.h"

namespace tavro {
namespace {

// Most significant byte first: 0x1089 goes out as 0x10, 0x89.
void AppendHighFirst(HartMaster& master, uint16_t value) {
  master.Append(static_cast<uint8_t>(value >> 8));
  master.Append(static_cast<uint8_t>(value & 0xFF));
}

// The reverse of the request order: reply bytes 0x89, 0x10 give 0x1089.
uint16_t LowFirst(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

// The checksum line and test both commands share.
bool ChecksumAccepted(HartMaster& master, size_t data, size_t delimiter, size_t n, bool print) {
  if (!ReplyHolds(master, data, n)) {
    if (print) master.Log("fails!");
    return false;
  }
  if (print) master.Log(Format("CheckSum: 0x%02X", master.frame[data + n]));
  if (!ChecksumHolds(master, data, delimiter, n)) {
    if (print) master.Log("fails!");
    return false;
  }
  return true;
}

}  // namespace

void BuildReadWords(HartMaster& master) {
  master.Append(4);
  AppendHighFirst(master, master.memAddress);
  AppendHighFirst(master, master.memCount);
}

uint8_t ParseReadWords(HartMaster& master, size_t data, size_t delimiter, bool print) {
  // Set before any check, so it holds this reply's offset even when the parse fails.
  master.memReplyData = static_cast<int>(data);
  // Two echoed address bytes plus two per word, so 25 words give 52 bytes.
  const size_t n = 2 + 2u * master.memCount;
  if (!ChecksumAccepted(master, data, delimiter, n, print)) return 0;
  const uint8_t* d = master.frame.data() + data;
  const uint16_t echo = LowFirst(d);
  if (echo != master.memAddress) {
    if (print) master.Log("fails!");
    return 0;
  }
  if (!print) return 1;
  master.Log("ok!");
  for (unsigned i = 0; i < master.memCount; ++i) {
    master.Log(Format("Address: 0x%04X Value: 0x%04X", (echo + i) & 0xFFFF, LowFirst(d + 2 + 2 * i)));
  }
  return 1;
}

void BuildWriteWords(HartMaster& master) {
  // The byte count is four for the address and count plus two per word, so 25 words give 54.
  master.Append(static_cast<uint8_t>(4 + 2 * master.memCount));
  AppendHighFirst(master, master.memAddress);
  AppendHighFirst(master, master.memCount);
  for (unsigned i = 0; i < master.memCount; ++i) AppendHighFirst(master, master.memSource[i]);
}

uint8_t ParseWriteWords(HartMaster& master, size_t data, size_t delimiter, bool print) {
  master.memReplyData = static_cast<int>(data);
  constexpr size_t kDataBytes = 4;
  if (!ChecksumAccepted(master, data, delimiter, kDataBytes, print)) return 0;
  const uint8_t* d = master.frame.data() + data;
  const uint16_t echo = LowFirst(d);
  // A mismatch returns 0 with nothing logged, even when printing.
  if (echo != master.memAddress || LowFirst(d + 2) != master.memCount) return 0;
  if (!print) return 1;
  master.Log("ok!");
  for (unsigned i = 0; i < master.memCount; ++i) {
    master.Log(Format("Address: 0x%04XValue: 0x%04X", (echo + i) & 0xFFFF, master.memSource[i]));
  }
  return 1;
}

}  // namespace tavro
