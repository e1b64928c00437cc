#pragma once
// One pass of the HART live monitor, on the worker thread: the measurement
// block (78 words from 4128) every cycle, the configuration block (134 words
// from 4206) when `reloadParameters` is set, each in chunks of at most 25
// words read with command 128, the progress bar stepped once per chunk. A
// chunk whose exchange was not accepted is skipped and the readings keep
// the values they had; the accepted words and the display refresh go to the
// user-interface thread without waiting. A port found closed, or a stop,
// ends the cycle and nothing of the block under way is kept.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tavro {

class HartMaster;
class SerialPort;

enum class CycleEnd { kCompleted, kPortClosed, kStopped };

inline constexpr uint16_t kHartChunkWords = 25;

// The accepted chunks of one block: register and words (host order).
struct ChunkWords {
  uint16_t first;
  std::vector<uint16_t> words;
};

// Reads `count` words from `first` in chunks; `step` runs before each chunk.
// nullopt when the port was found closed or `stop` held after a chunk.
std::optional<std::vector<ChunkWords>> ReadBlockInChunks(HartMaster& master, SerialPort& port,
                                                         uint16_t first, uint16_t count,
                                                         const std::function<bool()>& stop,
                                                         const std::function<void()>& step);

CycleEnd HartMonitorCycle(const std::function<bool()>& stop, uint64_t generation);

}  // namespace tavro
