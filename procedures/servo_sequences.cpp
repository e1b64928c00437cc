/*
 * Builds the Modbus register write sequences that move, home, switch off and set up the 6 m and 4
 * m servo drives. The 6 m functions address the fixed kServoSlave; the 4 m ones use the slave
 * passed in, which Initialise4m sets to 1. A move loads the target words and speed, then writes
 * servo-on and the start command to the control register. DriveSetUp reads the setup-state
 * register to decide whether initialisation must first write it and ask for a power cycle.
 */
#include "procedures/servo_sequences.h"

#include <utility>

#include "link/message_box.h"

namespace tavro {
namespace {

constexpr uint16_t kTargetHigh = 271;
constexpr uint16_t kTargetLow = 272;
constexpr uint16_t kSpeed = 548;
constexpr uint16_t kControl = 1031;
constexpr uint16_t kSetupState = 257;
constexpr uint16_t kServoOn = 1;
constexpr uint16_t kStartMove = 0x0101;
constexpr uint16_t kStartHome = 0x2001;

bool DriveSetUp(ModbusMaster& port, uint8_t slave) {
  if (port.ReadRegisters(slave, kSetupState, 1) < 2) return false;
  const uint8_t low = static_cast<uint8_t>(port.ReplyWord(0) & 0xFF);
  // The drive counts as set up when the low byte modulo 100 is 1, as with 1 or 101; a read that
  // returns less than 2 gives false.
  return low % 100 == 1;
}

}  // namespace

bool Move6m(ModbusMaster& port, TargetWords target, uint16_t speed) {
  // The target and speed writes stop at the first failure, but servo-on and start are still
  // written; the result is false if any write failed.
  bool sent = port.WriteRegister(kServoSlave, kTargetHigh, target.high) != 0 &&
              port.WriteRegister(kServoSlave, kTargetLow, target.low) != 0 &&
              port.WriteRegister(kServoSlave, kSpeed, speed) != 0;
  sent = port.WriteRegister(kServoSlave, kControl, kServoOn) != 0 && sent;
  sent = port.WriteRegister(kServoSlave, kControl, kStartMove) != 0 && sent;
  return sent;
}

bool Move4m(ModbusMaster& port, uint8_t slave, TargetWords target, uint16_t speed) {
  bool sent = true;
  // Unlike Move6m, all five writes are attempted in order, and any failure makes the result false.
  for (auto [reg, value] : {std::pair<uint16_t, uint16_t>{kTargetHigh, target.high}, {kTargetLow, target.low},
                            {kSpeed, speed}, {kControl, kServoOn}, {kControl, kStartMove}}) {
    sent = port.WriteRegister(slave, reg, value) != 0 && sent;
  }
  return sent;
}

void Home6m(ModbusMaster& port) {
  // The second register of each pair is written only when the first write succeeded.
  if (port.WriteRegister(kServoSlave, 306, 0)) port.WriteRegister(kServoSlave, 307, 0);
  if (port.WriteRegister(kServoSlave, 304, 100)) port.WriteRegister(kServoSlave, 305, 30);
  port.WriteRegister(kServoSlave, kControl, kServoOn);
  port.WriteRegister(kServoSlave, kControl, kStartHome);
}

void Home4m(ModbusMaster& port, uint8_t slave) {
  port.WriteRegister(slave, 304, 50);
  port.WriteRegister(slave, 305, 20);
  port.WriteRegister(slave, 306, 0);
  port.WriteRegister(slave, 307, 0xEC78);  // -5000
  port.WriteRegister(slave, kControl, kServoOn);
  port.WriteRegister(slave, kControl, kStartHome);
}

void ServoOff6m(ModbusMaster& port) { port.WriteRegister(kServoSlave, kControl, 0); }

void Initialise6m(ModbusMaster& port) {
  // A drive that is not set up gets the state write and the power-cycle message, and the writes
  // below still follow.
  if (!DriveSetUp(port, kServoSlave)) {
    port.WriteRegister(kServoSlave, kSetupState, 1);
    ShowMessage("please reset the power again");
  }
  port.WriteRegister(kServoSlave, 542, 5);
  port.WriteRegister(kServoSlave, 522, 1);
  port.WriteRegister(kServoSlave, 774, 0xFF01);
  if (port.WriteRegister(kServoSlave, 304, 100)) port.WriteRegister(kServoSlave, 305, 30);
  port.WriteRegister(kServoSlave, 303, 203);
  if (port.WriteRegister(kServoSlave, 306, 0)) port.WriteRegister(kServoSlave, 307, 0xEC78);
}

void Initialise4m(ModbusMaster& port, uint8_t& slave) {
  // The slave is set to 1 before any write, so later 4 m calls use that address through the
  // caller's variable.
  slave = 1;
  port.WriteRegister(slave, 542, 5);
  // Unlike Initialise6m, a drive that is not set up gets its setup writes and the message, then
  // returns without the parameter writes below.
  if (!DriveSetUp(port, slave)) {
    port.WriteRegister(slave, kSetupState, 1);
    port.WriteRegister(slave, 522, 101);
    port.WriteRegister(slave, 527, 124);
    port.WriteRegister(slave, 528, 123);
    port.WriteRegister(slave, 529, 122);
    port.WriteRegister(slave, 774, 0xFF01);
    port.WriteRegister(slave, 303, 203);
    ShowMessage("The Power Supply of Servo Motor Must ReStart!!");
    return;
  }
  // Reached only when the drive reported that it is set up.
  for (auto [reg, value] : {std::pair<uint16_t, uint16_t>{310, 10}, {290, 1000}, {291, 1000},
                            {292, 1000}, {300, 100}, {301, 52}, {4, 0}, {5, 1}}) {
    port.WriteRegister(slave, reg, value);
  }
}

}  // namespace tavro
