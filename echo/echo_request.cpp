#include "echo/echo_request.h"

#include <algorithm>
#include <vector>

#include "widgets/window_controls.h"
#include "echo/echo_controls.h"
#include "echo/echo_frames.h"
#include "echo/echo_state.h"
#include "echo/quiet_wait.h"
#include "link/fast_mode.h"

namespace tavro {
namespace {

constexpr int kAnswerWaitMs = 500;

void ShowMarkers() {
  const auto& markers = echoState().EchoMarkers;
  for (size_t k = 0; k < markers.size(); ++k) {
    SetFieldText(kFirstMarkerField + static_cast<int>(k), QString::number(markers[k]));
  }
}

void Send(std::span<const uint8_t> bytes) {
  uint32_t written = 0;
  echoState().EchoPort.Write(bytes.data(), static_cast<uint32_t>(bytes.size()), &written);
}

}  // namespace

void SendEchoBegin(uint8_t address) { Send(EchoBeginCommand(address)); }
void SendEchoEnd(uint8_t address) { Send(EchoEndCommand(address)); }

bool RequestEchoChunk(uint8_t address, int firstIndex, int curve, int n) {
  EchoState& state = echoState();
  // Whatever still waits in the input (the rest of a reply the read's
  // deadline cut short, a stray byte) would shift this reply and every
  // later one: a retry could never succeed.
  state.EchoPort.DiscardInput();
  Send(EchoRequestFrame(address, static_cast<uint16_t>(firstIndex), static_cast<uint16_t>(n)));
  // The read waits for the reply itself (up to 500 ms and a millisecond a
  // byte) and ends at its exact length: fast mode reads at once.
  if (!FastMode()) QuietWait(kAnswerWaitMs);
  std::vector<uint8_t> reply(EchoReplyLength(static_cast<uint32_t>(n)));
  uint32_t received = 0;
  state.EchoPort.Read(reply.data(), static_cast<uint32_t>(reply.size()), &received);
  reply.resize(received);
  const std::optional<EchoChunk> chunk = ParseEchoReply(reply, address, static_cast<uint32_t>(n));
  // A window outside the curve is refused before any request; this keeps
  // the copy inside it whatever the caller passes.
  const bool fits = EchoWindowFits(firstIndex, n) && curve >= 0 && curve < kEchoCurveCount;
  if (chunk && fits) {
    const auto c = static_cast<size_t>(curve);
    state.EchoShift[c] = chunk->shift;
    state.EchoMarkers = chunk->markers;
    std::copy(chunk->samples.begin(), chunk->samples.end(),
              state.EchoSamples[c].begin() + firstIndex);
  }
  ShowMarkers();
  return chunk && fits;
}

}  // namespace tavro
