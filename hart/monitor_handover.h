#pragma once
// What the monitor thread hands to the user-interface thread, never waiting
// for it: the accepted words of a block, which are copied into LiveReadings
// there before the display refresh runs on them (so LiveReadings has one
// writer, on one thread), and the news that the worker ended because its
// port was closed. A hand-over from a worker that has been stopped since,
// or replaced by a newer one, is dropped when it arrives; a configuration
// block dropped so is due again at the next worker's cycle.
#include <cstdint>
#include <vector>

#include "connection/display/display_handover.h"
#include "hart/monitor_cycle.h"

namespace tavro {

void PostHartReadings(uint64_t generation, std::vector<ChunkWords> chunks, DisplayHalves halves);
// The worker found its port closed: the "Modbus" button is enabled again.
void PostMonitorEnded(uint64_t generation);

// On the user-interface thread: copies the chunks into LiveReadings and
// refreshes the halves.
void ApplyHartReadings(const std::vector<ChunkWords>& chunks, DisplayHalves halves);

}  // namespace tavro
