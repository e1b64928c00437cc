#pragma once
// The window of sample indexes an acquisition reads, and its chunks.
#include <cstdint>
#include <vector>

namespace tavro {

inline constexpr int kEchoCurveLength = 30000;
inline constexpr int kEchoChunkSamples = 400;

// True when [firstIndex, firstIndex + count) lies inside a curve. The
// transmitter's own check is no guard for our buffer: a window that leaves
// the curve is refused before anything is sent.
bool EchoWindowFits(int64_t firstIndex, int64_t count);

struct EchoChunkSpan {
  int firstIndex;
  int count;
  bool operator==(const EchoChunkSpan&) const = default;
};

// Chunks of 400 samples, the last one shorter. An empty window is still one
// request (for no samples): it fetches the shift reference and the markers.
std::vector<EchoChunkSpan> EchoChunks(int firstIndex, int count);

}  // namespace tavro
