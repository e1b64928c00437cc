/*
 * Probes the open Modbus link with one read of the probe registers at the current slave address;
 * any nonzero result means a transmitter answered, otherwise it shows the connection-failure
 * message.
 */
#include "connection/control/probe.h"

#include "connection/control/link_objects.h"
#include "connection/control/slave_address.h"
#include "link/message_box.h"
#include "link/register_map.h"

namespace tavro {

bool ProbeTransmitter() {
  if (transmitterLink().ReadRegisters(SlaveAddress(), reg::kProbeFirst, reg::kProbeCount) != 0) {
    return true;
  }
  ShowMessage("連線失敗");
  return false;
}

}  // namespace tavro
