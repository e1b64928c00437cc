/*
 * Wraps single Modbus requests at the id field's address. Each checks the request's result before
 * using the reply. Writes record the register's last reported value next to the sent one, in the
 * current run, whether or not they succeeded.
 */
#include "connection/control/transmitter_io.h"

#include <cstring>

#include "connection/control/link_objects.h"
#include "connection/control/slave_address.h"
#include "connection/recording/run_context.h"
#include "link/live_readings.h"

namespace tavro {

bool ReadWord(uint16_t reg, uint16_t& value) {
  ModbusMaster& link = transmitterLink();
  // One register is 2 bytes, so a failed or short reply returns false and leaves value untouched.
  if (link.ReadRegisters(SlaveAddress(), reg, 1) < 2) return false;
  value = link.ReplyWord(0);
  return true;
}

bool ReadFloat(uint16_t reg, float& value) {
  ModbusMaster& link = transmitterLink();
  if (link.ReadRegisters(SlaveAddress(), reg, 2) < 4) return false;
  // The two registers' bytes are copied into the float as they arrived, so register order decides
  // which half is low.
  std::memcpy(&value, link.ReplyData(), sizeof value);
  return true;
}

bool WriteWord(uint16_t reg, uint16_t value) {
  const bool written = transmitterLink().WriteRegister(SlaveAddress(), reg, value) != 0;
  // The before value comes from the live readings, not from the device at this moment.
  RecordRegisterWrite(reg, liveReadings().Word(reg), value, written);
  return written;
}

bool WriteFloat(uint16_t reg, float value) {
  uint16_t words[2];
  std::memcpy(words, &value, sizeof value);
  const bool written = transmitterLink().WriteRegisters(SlaveAddress(), reg, 2, words) != 0;
  RecordRegisterWrite(reg, liveReadings().Float(reg), value, written);
  return written;
}

bool ReadTable(uint16_t first, uint16_t* words) {
  ModbusMaster& link = transmitterLink();
  // 20 registers are 40 bytes; the caller's buffer must hold 20 words.
  if (link.ReadRegisters(SlaveAddress(), first, 20) < 40) return false;
  std::memcpy(words, link.ReplyData(), 40);
  return true;
}

}  // namespace tavro
