#pragma once
// "Sync" while the "Hart" caption reads "Stop".
//
// Monitoring -> editing: the worker ends (waited for; the port stays open),
// "Sync" shows and the page unlocks.
// Editing -> monitoring: the page locks, "Stop Sync" shows, the changed
// parameters are written over HART (WriteParametersHart) and a new worker
// starts whatever the write's outcome. A field that does not convert sends
// nothing and leaves the page editing, without a worker.
#include <cstdint>
#include <vector>

#include "link/live_readings.h"

namespace tavro {

void ToggleSyncHart();

// Writes, register by register in a fixed order, the parameters whose
// pending value differs from the readings, with command 129 and the
// exchanges dumped to the log box as they go; the window stays alive through
// each exchange (ExchangeBesideWindow). The first write that fails shows
// "寫入失敗" and ends it (0); otherwise the next cycle reloads the
// configuration block, "寫入完成" shows and the result is 1. Nothing
// changed: 1, nothing shown.
int WriteParametersHart();

// One register of the write order and its width in words.
struct HartWriteRegister {
  uint16_t reg;
  uint16_t words;
};
// The registers that differ between `pending` and `readings`, in write
// order (floats compared as floats, "Window Lock Time" as 32 bits).
std::vector<HartWriteRegister> ChangedHartRegisters(const PendingParameters& pending,
                                                    const LiveReadings& readings);

// The parameters the write-all writes (their first registers, in write
// order, the commit flags left out): what HART can set of the transmitter's
// configuration.
std::vector<uint16_t> HartWritableRegisters();

}  // namespace tavro
