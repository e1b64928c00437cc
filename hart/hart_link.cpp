#include "hart/hart_link.h"

#include <QComboBox>

#include "connection/control/field_locking.h"
#include "connection/control/link_objects.h"
#include "connection/control/link_state.h"
#include "connection/control/strip_buttons.h"
#include "hart/exchange_beside_window.h"
#include "hart/hart_state.h"
#include "link/message_box.h"
#include "link/serial_port.h"
#include "link/shutdown.h"
#include "widgets/main_window_handles.h"

namespace tavro {
namespace {

constexpr uint32_t kHartBaud = 1200;
constexpr uint8_t kPrimaryMaster = 1;

void Disconnect() {
  ReleaseHartMonitor();
  SetStripCaption(kHartButton, kCaptionHart);
  SetStripCaption(kSyncButton, kCaptionSync);
  EnableStripButton(kModbusButton, true);
  UnlockParameterFields();
}

bool OpenAndIdentify() {
  const QComboBox* portBox = mainWindow().port_box;
  const std::string port = portBox != nullptr ? portBox->currentText().toStdString() : std::string();
  SerialPort& line = hartModemPort();
  if (!line.OpenHart(port, kHartBaud)) return false;
  // At 1200 baud the request alone takes a tenth of a second to send: the
  // exchange runs beside the window.
  if (ExchangeBesideWindow([&line] { return uint8_t{hartState().master.Identify(line, kPrimaryMaster)}; })) return true;
  line.Close();
  ShowMessage("連線失敗");
  return false;
}

}  // namespace

void StartHartMonitor() {
  HartState& state = hartState();
  StopHartMonitor();
  ++state.monitorGeneration;
  state.hartMonitor = std::make_unique<My_Thread>(true, state.monitorGeneration);
  linkState().hartMonitorStopped = false;
  state.hartMonitor->Resume();
}

void StopHartMonitor() {
  linkState().hartMonitorStopped = true;
  HartState& state = hartState();
  if (!state.hartMonitor) return;
  state.hartMonitor->Terminate();
  state.hartMonitor.reset();  // waits until the worker has ended
}

void CloseHartPort() { hartModemPort().Close(); }

void ReleaseHartMonitor() {
  linkState().hartMonitorStopped = true;
  HartState& state = hartState();
  if (state.hartMonitor) state.hartMonitor->Terminate();
  // An exchange under way returns at once on the closed port.
  CloseHartPort();
  state.hartMonitor.reset();
}

void ToggleHartLink() {
  if (hartModemPort().IsOpen()) {
    Disconnect();
    return;
  }
  if (ShutdownRequested() || !OpenAndIdentify()) return;
  // The transmitter may not be the one connected before: its configuration
  // is read afresh, or the page and the write-all would go by the last one's.
  hartState().reloadParameters = true;
  LockParameterFields();
  SetStripCaption(kHartButton, kCaptionStop);
  SetStripCaption(kSyncButton, kCaptionStopSync);
  EnableStripButton(kModbusButton, false);
  StartHartMonitor();
}

}  // namespace tavro
