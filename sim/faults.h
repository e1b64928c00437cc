#pragma once
// What can go wrong with one device, as tests and the demo inject it. All
// off by default. "Silent" devices do not even hear: their state does not
// change; the reply faults alter a reply that was computed normally.
#include <cstdint>
#include <vector>

namespace tavro::sim {

struct Faults {
  bool silent = false;            // ignores every request
  int silentAfter = -1;           // hears this many requests, then ignores all (-1: off)
  bool wrongChecksum = false;     // replies with a corrupted CRC / checksum
  bool exceptionReplies = false;  // Modbus: exception 04; HART: response code 6, no data
  int delayMs = 0;                // extra time before each reply
  int truncateTo = -1;            // sends only the first bytes of each reply (-1: off)
  int noiseBytes = 0;             // random bytes sent before each reply
  // Echo data: a chunk reply carries at most this many samples, in a frame
  // that is otherwise sound (its words sum to 0); a curve cut short (-1: off).
  int echoSamplesAtMost = -1;
  // The reply to request number lateReplyTo (0: the first heard since the
  // faults were set) comes lateByMs late, and requests that arrive before it
  // has gone out are not heard: a slave still busy with its answer. The
  // master has given up on it by then and takes it for its next request's.
  int lateReplyTo = -1;
  int lateByMs = 0;
  // Modbus reads are answered with this many registers more (fewer when
  // negative, at least one) than asked, byte count and CRC to match.
  int extraRegisters = 0;
  // Modbus writes (06, 16) that touch any of these registers are refused
  // with exception 04 and change nothing; everything else is answered.
  std::vector<uint16_t> refusedWrites = {};
  // Modbus writes (06, 16) that touch any of these registers are answered
  // as done and change nothing: a memory cell that does not take what is
  // written and reads back as before.
  std::vector<uint16_t> unheldWrites = {};
  // Modbus replies come from the next address on the line (CRC to match):
  // another slave answering, or a unit set to the wrong address.
  bool otherAddress = false;
  // The multimeter's readings are its overload value (+9.90000000E+37).
  bool overRange = false;
};

}  // namespace tavro::sim
