/*
 * Moves monitor results onto the user-interface thread through queued calls on the application
 * object. Each queued call checks the worker's generation and the stopped flag before acting. Only
 * the current worker's results therefore reach LiveReadings and the strip buttons.
 */
#include "hart/monitor_handover.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <memory>

#include "connection/display/display_refresh.h"
#include "connection/control/link_state.h"
#include "connection/control/strip_buttons.h"
#include "hart/hart_state.h"
#include "link/live_readings.h"

namespace tavro {
namespace {

// Still the running worker's, as seen on the user-interface thread.
bool Current(uint64_t generation) {
  // A worker counts as current only while the monitor is not marked stopped and its generation is
  // the one stored in hartState.
  return !linkState().hartMonitorStopped && hartState().monitorGeneration == generation;
}

template <typename Work>
void OnUserInterfaceThread(Work work) {
  QCoreApplication* app = QCoreApplication::instance();
  // Without an application instance the work is dropped, never run on the calling thread.
  if (app == nullptr) return;
  QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

}  // namespace

void ApplyHartReadings(const std::vector<ChunkWords>& chunks, DisplayHalves halves) {
  LiveReadings& readings = liveReadings();
  for (const ChunkWords& chunk : chunks) {
    // Two bytes per word, so a 25-word chunk copies 50 bytes starting at its first register.
    readings.CopyIn(chunk.first, reinterpret_cast<const uint8_t*>(chunk.words.data()),
                    chunk.words.size() * 2);
  }
  ShowLiveHalf(readings);
  if (halves == DisplayHalves::kLiveAndParameters) ShowParameterHalf(readings);
}

void PostHartReadings(uint64_t generation, std::vector<ChunkWords> chunks, DisplayHalves halves) {
  // The chunks move into a shared pointer, so the queued lambda carries a pointer instead of the
  // words.
  auto shared = std::make_shared<const std::vector<ChunkWords>>(std::move(chunks));
  OnUserInterfaceThread([generation, shared, halves] {
    if (Current(generation)) {
      ApplyHartReadings(*shared, halves);
    } else if (halves == DisplayHalves::kLiveAndParameters) {
      // The worker took the configuration block as read; it never reached
      // the page, so the next worker reads it again.
      hartState().reloadParameters = true;
    }
  });
}

void PostMonitorEnded(uint64_t generation) {
  OnUserInterfaceThread([generation] {
    // Only the current worker's end re-enables the button; an older worker's end changes nothing.
    if (Current(generation)) EnableStripButton(kModbusButton, true);
  });
}

}  // namespace tavro
