/*
 * Reads the transmitter's register blocks in chunks on the worker thread and hands the results to
 * the user-interface thread. ReadBlockInChunks gathers the accepted chunks of one block.
 * HartMonitorCycle reads the measurement block on every call and the configuration block only when
 * reloadParameters was set, tagging each hand-over with the worker's generation.
 */
#include "hart/monitor_cycle.h"

#include <algorithm>
#include <cstring>

#include "connection/display/display_handover.h"
#include "connection/control/link_objects.h"
#include "hart/hart_master.h"
#include "hart/hart_state.h"
#include "hart/monitor_handover.h"
#include "link/register_map.h"
#include "link/serial_port.h"

namespace tavro {

std::optional<std::vector<ChunkWords>> ReadBlockInChunks(HartMaster& master, SerialPort& port,
                                                         uint16_t first, uint16_t count,
                                                         const std::function<bool()>& stop,
                                                         const std::function<void()>& step) {
  std::vector<ChunkWords> accepted;
  for (uint16_t offset = 0; offset < count;) {
    if (step) step();
    // For a count of 78, the chunks are 25, 25, 25 and 3 words.
    const uint16_t chunk = std::min<uint16_t>(kHartChunkWords, count - offset);
    const uint16_t reg = first + offset;
    const uint8_t* words = master.ReadWords(port, reg, chunk, false);
    // Tested after the exchange, so a stop or a closed port discards the chunks already accepted
    // in this block.
    if (!port.IsOpen() || stop()) return std::nullopt;
    // A null pointer marks a rejected exchange: the chunk is skipped but the offset still
    // advances, leaving a gap in the block.
    if (words != nullptr) {
      ChunkWords& into = accepted.emplace_back(ChunkWords{reg, std::vector<uint16_t>(chunk)});
      std::memcpy(into.words.data(), words, 2u * chunk);
    }
    offset += chunk;
  }
  return accepted;
}

CycleEnd HartMonitorCycle(const std::function<bool()>& stop, uint64_t generation) {
  SerialPort& port = hartModemPort();
  HartState& state = hartState();
  if (!port.IsOpen()) return CycleEnd::kPortClosed;
  // Tells a stop from a closed port, because the worker handles them differently.
  const auto ended = [&] { return port.IsOpen() ? CycleEnd::kStopped : CycleEnd::kPortClosed; };

  auto live = ReadBlockInChunks(state.master, port, reg::kMeasurementFirst, reg::kMeasurementCount,
                                stop, PostProgressStep);
  if (!live) return ended();
  PostHartReadings(generation, std::move(*live), DisplayHalves::kLive);

  // The flag is cleared in the same step that reads it, so a request set while this block is being
  // read stays set for the next cycle.
  if (!state.reloadParameters.exchange(false)) return CycleEnd::kCompleted;
  auto parameters = ReadBlockInChunks(state.master, port, reg::kConfigFirst, reg::kConfigCount,
                                      stop, PostProgressStep);
  if (!parameters) {
    // Not read after all: the next cycle tries again.
    state.reloadParameters = true;
    return ended();
  }
  PostHartReadings(generation, std::move(*parameters), DisplayHalves::kLiveAndParameters);
  return CycleEnd::kCompleted;
}

}  // namespace tavro
