#include "connection/control/modbus_link.h"

#include "connection/control/field_locking.h"
#include "connection/control/link_objects.h"
#include "connection/control/link_state.h"
#include "connection/control/modbus_monitor.h"
#include "connection/control/probe.h"
#include "connection/control/strip_buttons.h"
#include "link/shutdown.h"
#include "widgets/conversion.h"
#include "widgets/main_window_handles.h"
#include "widgets/window_controls.h"

namespace tavro {
namespace {

constexpr uint8_t kDataBits = 8;
constexpr uint8_t kNoParity = 0;
constexpr uint8_t kOneStopBit = 0;

void Disconnect() {
  modbusSyncActive = false;
  transmitterLink().Close();
  SetStripCaption(kModbusButton, kCaptionModbus);
  SetStripCaption(kSyncButton, kCaptionSync);
  EnableStripButton(kHartButton, true);
  UnlockParameterFields();
}

// False (the port closed again) when nobody answers.
bool OpenAndProbe() {
  const MainWindowHandles& window = mainWindow();
  const std::string port = ComboText(window.port_box).toStdString();
  const int32_t baud = StrToInt(ComboText(window.baud_box));
  ModbusMaster& link = transmitterLink();
  if (!link.Open(port, static_cast<uint32_t>(baud), kDataBits, kNoParity, kOneStopBit)) return false;
  bool answered = false;
  try {
    answered = ProbeTransmitter();
  } catch (...) {
    // An "ID" that does not convert: the error is shown above us, and the
    // port must not stay open behind captions that read "Modbus".
    link.Close();
    throw;
  }
  if (!answered) link.Close();
  return answered;
}

}  // namespace

void ToggleModbusLink() {
  if (transmitterLink().IsOpen()) {
    Disconnect();
    return;
  }
  // Not while the program is ending (a "Sync" that changed the address
  // would reconnect).
  if (ShutdownRequested() || !OpenAndProbe()) return;
  modbusSyncActive = true;
  LockParameterFields();
  SetStripCaption(kModbusButton, kCaptionStop);
  SetStripCaption(kSyncButton, kCaptionStopSync);
  EnableStripButton(kHartButton, false);
  RunModbusMonitor();
}

}  // namespace tavro
