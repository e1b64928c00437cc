#include "connection/control/modbus_link.h"

#include "connection/control/field_locking.h"
#include "connection/control/link_objects.h"
#include "connection/control/link_state.h"
#include "connection/control/modbus_monitor.h"
#include "connection/control/probe.h"
#include "connection/control/slave_address.h"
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

// Also what a failed connect leaves: the idle panel.
void Disconnect() {
  linkState().modbusSyncActive = false;
  transmitterLink().Close();
  SetStripCaption(kModbusButton, kCaptionModbus);
  SetStripCaption(kSyncButton, kCaptionSync);
  EnableStripButton(kHartButton, true);
  UnlockParameterFields();
}

// False (the port closed again) when nobody answers. An "ID" that is no
// slave address is refused before the port opens.
bool OpenAndProbe() {
  const MainWindowHandles& window = mainWindow();
  CheckedSlaveAddress(window.id_field != nullptr ? window.id_field->text() : QString());
  const std::string port = ComboText(window.port_box).toStdString();
  const int32_t baud = StrToInt(ComboText(window.baud_box));
  ModbusMaster& link = transmitterLink();
  if (!link.Open(port, static_cast<uint32_t>(baud), kDataBits, kNoParity, kOneStopBit)) return false;
  const bool answered = ProbeTransmitter();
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
  if (ShutdownRequested()) return;
  // A connect that fails leaves the panel idle, whatever a give-up or a
  // failed "Sync" had left on it (the port is closed either way).
  bool connected = false;
  try {
    connected = OpenAndProbe();
  } catch (...) {
    Disconnect();
    throw;
  }
  if (!connected) {
    Disconnect();
    return;
  }
  linkState().modbusSyncActive = true;
  LockParameterFields();
  SetStripCaption(kModbusButton, kCaptionStop);
  SetStripCaption(kSyncButton, kCaptionStopSync);
  EnableStripButton(kHartButton, false);
  RunModbusMonitor();
}

}  // namespace tavro
