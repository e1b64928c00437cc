#pragma once
// One read of the live monitor: `count` registers from `first` into the
// register image at the same place. A reply of another size than asked for
// (a late answer to an earlier read among them) is a failed read, refused by
// the master, and nothing of it is copied.
#include <cstdint>

#include "link/live_readings.h"
#include "link/modbus_master.h"

namespace tavro {

bool ReadBlock(ModbusMaster& link, uint8_t slave, uint16_t first, uint16_t count,
               RegisterImage& into);

// On the transmitter link at the address of `id_field`, into LiveReadings.
bool ReadIntoLiveReadings(uint16_t first, uint16_t count);

}  // namespace tavro
