/*
 * Both buttons share one path: with the Modbus link open, the value 1 goes to the command's
 * register at the current slave address, and the reply is ignored.
 */
#include "connection/product/transmitter_commands.h"

#include <cstdint>

#include "connection/control/link_objects.h"
#include "connection/control/slave_address.h"
#include "link/register_map.h"

namespace tavro {
namespace {

void SendCommand(uint16_t reg) {
  ModbusMaster& link = transmitterLink();
  if (!link.IsOpen()) return;
  link.WriteRegister(SlaveAddress(), reg, 1);
}

}  // namespace

void SendResetCommand() { SendCommand(reg::resetCommand); }
void SendResearchCommand() { SendCommand(reg::researchCommand); }

}  // namespace tavro
