/*
 * Reads one window of echo samples chunk by chunk and then plots it. The request order is fixed:
 * begin, a wait, every chunk, then end. End is sent on every path after begin, so the transmitter
 * is always released. Between attempts, a shutdown request cuts the retries short.
 */
#include "echo/echo_acquisition.h"

#include "connection/control/slave_address.h"
#include "echo/echo_plot.h"
#include "echo/echo_request.h"
#include "echo/echo_window.h"
#include "echo/quiet_wait.h"
#include "link/message_box.h"
#include "link/shutdown.h"
#include "widgets/main_window_handles.h"

namespace tavro {
namespace {

constexpr int kBeginWaitMs = 500;
constexpr int kAfterChunkWaitMs = 50;
constexpr int kAttempts = 5;

}  // namespace

bool AcquireEcho(int curve, int firstIndex, int count) {
  if (!EchoWindowFits(firstIndex, count)) {
    ShowMessage("ADC Range Error");
    return false;
  }
  const uint8_t address = SlaveAddress();
  SendEchoBegin(address);
  QuietWait(kBeginWaitMs);
  for (const EchoChunkSpan& chunk : EchoChunks(firstIndex, count)) {
    bool good = false;
    // A shutdown also stops the retries, so the test after the wait sees it before treating the
    // chunk as failed.
    for (int attempt = 0; attempt < kAttempts && !good && !ShutdownRequested(); ++attempt) {
      good = RequestEchoChunk(address, chunk.firstIndex, curve, chunk.count);
    }
    QuietWait(kAfterChunkWaitMs);
    if (ShutdownRequested()) {
      // The program is ending: the transmitter is let go, nobody is told.
      SendEchoEnd(address);
      return false;
    }
    if (!good) {
      ShowMessage("ADC Reading Error");
      SendEchoEnd(address);
      return false;
    }
    StepProgressBar();
  }
  SendEchoEnd(address);
  PlotEchoCurve(curve, firstIndex, count);
  return true;
}

}  // namespace tavro
