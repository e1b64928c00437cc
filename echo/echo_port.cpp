/*
 * Frees the shared serial line of the Modbus link and opens it as the plain echo port, at the port
 * and rate chosen in the window's combo boxes.
 */
#include "echo/echo_port.h"

#include <QComboBox>

#include "connection/control/link_objects.h"
#include "connection/control/modbus_link.h"
#include "echo/echo_state.h"
#include "echo/quiet_wait.h"
#include "widgets/conversion.h"
#include "widgets/main_window_handles.h"
#include "widgets/window_controls.h"

namespace tavro {
namespace {

constexpr uint8_t kDataBits = 8;
constexpr uint8_t kNoParity = 0;
constexpr uint8_t kOneStopBit = 0;

}  // namespace

void DropModbusLink(int restMs) {
  // A closed link needs no toggle and no rest.
  if (!transmitterLink().IsOpen()) return;
  ToggleModbusLink();
  QuietWait(restMs);
}

bool OpenEchoPort() {
  SerialPort& port = echoState().EchoPort;
  // An open port is kept as it is; the combo boxes are not read again.
  if (port.IsOpen()) return true;
  const MainWindowHandles& window = mainWindow();
  const std::string name = ComboText(window.port_box).toStdString();
  const int32_t baud = StrToInt(ComboText(window.baud_box));
  return port.Open(name, static_cast<uint32_t>(baud), kDataBits, kNoParity, kOneStopBit);
}

}  // namespace tavro
