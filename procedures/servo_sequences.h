#pragma once
// The write sequences of the two servo drives. Every step is one
// single-register write; a step that depends on the write before it is
// skipped when that write failed, other failures are ignored (the drives'
// replies are never interpreted).
#include <cstdint>

#include "link/modbus_master.h"
#include "procedures/stage_scaling.h"

namespace tavro {

inline constexpr uint8_t kServoSlave = 1;

// True when every write of the move was answered: only then is the table
// known to be on its way to the target (a start command after a lost
// target write sends it to the previous one).
bool Move6m(ModbusMaster& port, TargetWords target, uint16_t speed);
bool Move4m(ModbusMaster& port, uint8_t slave, TargetWords target, uint16_t speed);
void Home6m(ModbusMaster& port);
void Home4m(ModbusMaster& port, uint8_t slave);
// Servo off; written before the 6 m drive's port is closed.
void ServoOff6m(ModbusMaster& port);

// Set-up of each drive. A drive whose register 257 does not read back as
// set up (its low byte 1 modulo 100) is told to set itself up at the next
// power cycle; so is one whose read fails, since stale reply bytes prove
// nothing.
void Initialise6m(ModbusMaster& port);
void Initialise4m(ModbusMaster& port, uint8_t& slave);

}  // namespace tavro
