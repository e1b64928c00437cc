/*
 * Checks a sample window against the curve's bounds and splits it into requests of at most 400
 * samples each.
 */
#include "echo/echo_window.h"

#include <algorithm>

namespace tavro {

bool EchoWindowFits(int64_t firstIndex, int64_t count) {
  return firstIndex >= 0 && count >= 0 && firstIndex + count <= kEchoCurveLength;
}

std::vector<EchoChunkSpan> EchoChunks(int firstIndex, int count) {
  std::vector<EchoChunkSpan> chunks;
  int done = 0;
  // The do-while gives count 0 one request {firstIndex, 0}; count 1000 gives 400, 400 and 200.
  do {
    const int n = std::min(kEchoChunkSamples, count - done);
    chunks.push_back({firstIndex + done, n});
    done += n;
  } while (done < count);
  return chunks;
}

}  // namespace tavro
