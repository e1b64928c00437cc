/*
 * ReadBlock asks the master for count registers and copies the reply into the image at first only
 * when the reply carries exactly two bytes per register. ReadIntoLiveReadings applies this to the
 * program-wide link, the current slave address and liveReadings().
 */
#include "connection/control/block_read.h"

#include "connection/control/link_objects.h"
#include "connection/control/slave_address.h"

namespace tavro {

bool ReadBlock(ModbusMaster& link, uint8_t slave, uint16_t first, uint16_t count,
               RegisterImage& into) {
  // Widened before the multiply: a count of 65535 asks for 131070 bytes without wrapping.
  const size_t wanted = size_t{count} * 2u;
  if (link.ReadRegisters(slave, first, count) != wanted) return false;
  into.CopyIn(first, link.ReplyData(), wanted);
  return true;
}

bool ReadIntoLiveReadings(uint16_t first, uint16_t count) {
  return ReadBlock(transmitterLink(), SlaveAddress(), first, count, liveReadings());
}

}  // namespace tavro
