#include "echo/echo_monitor.h"

#include <QTimer>

#include "echo/echo_controls.h"
#include "echo/echo_port.h"
#include "link/message_box.h"
#include "link/shutdown.h"

namespace tavro {
namespace {

constexpr int kModbusRestMs = 300;
constexpr int kFirstTickMs = 1000;
const QString kIdle = QStringLiteral("Monitor");
const QString kRunning = QStringLiteral(".....");

}  // namespace

void StartEchoMonitor(QTimer& timer5) {
  if (ButtonCaption(kMonitorButton) != kIdle) {
    // Running: the next tick sees the caption and stops (the monitor log
    // runs that tick at once).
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
  // Every start ticks first after 1000 ms, whatever interval the last
  // session's ticks left.
  timer5.setInterval(kFirstTickMs);
  timer5.start();
  EnableButtons(kFirstEchoButton, kExcelSaveButton, false);
}

}  // namespace tavro
