#include "connection/control/modbus_monitor.h"

#include <exception>

#include "connection/control/block_read.h"
#include "connection/display/display_refresh.h"
#include "connection/control/link_objects.h"
#include "connection/control/link_state.h"
#include "connection/display/monitor_display.h"
#include "connection/control/strip_buttons.h"
#include "link/message_box.h"
#include "link/register_map.h"
#include "link/shutdown.h"
#include "link/wait.h"
#include "widgets/main_window_handles.h"

namespace tavro {
namespace {

constexpr unsigned kGiveUpAfter = 3;
constexpr int kAfterMeasurementMs = 1000;
constexpr int kAfterConfigurationChunkMs = 200;

struct Chunk {
  uint16_t first;
  uint16_t count;
};
constexpr Chunk kConfigurationChunks[] = {
    {reg::kConfigFirst, 64}, {reg::kConfigFirst + 64, 64}, {reg::kConfigFirst + 128, 6}};
static_assert(64 + 64 + 6 == reg::kConfigCount);

// A successful read resets the failure count and is followed by its wait.
void Poll(uint16_t first, uint16_t count, int waitMs) {
  if (ReadIntoLiveReadings(first, count)) {
    linkState().consecutiveFailures = 0;
    WaitWithProgress(waitMs);
  } else {
    ++linkState().consecutiveFailures;
  }
}

// The "Sync" caption, the "Hart" button and the locks stay as they are.
void GiveUp() {
  ShowMessage("Reading Error");
  transmitterLink().Close();
  SetStripCaption(kModbusButton, kCaptionModbus);
  linkState().modbusSyncActive = false;
}

void ShowPass(bool& firstPass) {
  const LiveReadings& readings = liveReadings();
  try {
    if (firstPass) {
      ShowProductTexts(readings);
      firstPass = false;
    }
    ShowLiveHalf(readings);
    // Stopped during this pass ("Stop Sync", a disconnect): the operator may
    // be editing the parameters already, and the pass must not overwrite
    // what was typed.
    if (linkState().modbusSyncActive) ShowParameterHalf(readings);
  } catch (const std::exception&) {
    ++linkState().consecutiveFailures;
  }
}

}  // namespace

void RunModbusMonitor() {
  linkState().consecutiveFailures = 0;
  bool firstPass = true;
  // An ending program stops the loop after the request under way: the rest
  // of the pass is not worth the wait.
  while (linkState().modbusSyncActive && !ShutdownRequested()) {
    if (linkState().consecutiveFailures >= kGiveUpAfter) {
      GiveUp();
      return;
    }
    Poll(reg::kMeasurementFirst, reg::kMeasurementCount, kAfterMeasurementMs);
    if (ShutdownRequested()) return;
    for (const Chunk& chunk : kConfigurationChunks) {
      Poll(chunk.first, chunk.count, kAfterConfigurationChunkMs);
      if (ShutdownRequested()) return;
    }
    ShowPass(firstPass);
    ShowGauges(liveReadings());
    StepProgressBar();
  }
}

}  // namespace tavro
