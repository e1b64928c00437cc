#include "echo/echo_monitor.h"

#include <QTimer>

#include "echo/echo_controls.h"
#include "echo/echo_port.h"
#include "link/message_box.h"
#include "link/shutdown.h"

namespace tavro {
namespace {

constexpr int kModbusRestMs = 300;
const QString kIdle = QStringLiteral("Monitor");
const QString kRunning = QStringLiteral(".....");

}  // namespace

void StartEchoMonitor(QTimer& timer5) {
  if (ButtonCaption(kMonitorButton) != kIdle) {
    // Running: the tick sees the caption and stops.
    SetButtonCaption(kMonitorButton, kIdle);
    EnableButtons(kFirstEchoButton, kExcelSaveButton, true);
    return;
  }
  DropModbusLink(kModbusRestMs);
  if (ShutdownRequested()) return;
  if (!OpenEchoPort()) {
    ShowMessage("ADC GET Open Error");
    return;
  }
  SetButtonCaption(kMonitorButton, kRunning);
  timer5.start();
  EnableButtons(kFirstEchoButton, kExcelSaveButton, false);
}

}  // namespace tavro
