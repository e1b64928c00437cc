#include "echo/echo_read.h"

#include <QTimer>

#include "echo/echo_acquisition.h"
#include "echo/echo_controls.h"
#include "echo/echo_plot.h"
#include "echo/echo_port.h"
#include "echo/echo_state.h"
#include "echo/echo_view.h"
#include "link/message_box.h"
#include "link/shutdown.h"

namespace tavro {
namespace {

constexpr int kModbusRestMs = 100;

// The buttons come back and the line is let go however the tick ends: a
// field that does not convert must not leave the page locked and the port
// held.
class TickEnd {
 public:
  TickEnd() = default;
  ~TickEnd() {
    EnableButtons(kFirstEchoButton, kLastEchoButton, true);
    echoState().EchoPort.Close();
  }
  TickEnd(const TickEnd&) = delete;
  TickEnd& operator=(const TickEnd&) = delete;
};

}  // namespace

void StartEchoRead(int curve, QTimer& timer2) {
  DropModbusLink(kModbusRestMs);
  if (ShutdownRequested()) return;
  if (!OpenEchoPort()) {
    ShowMessage("ADC Open Error");
    return;
  }
  echoState().echoCurveIndex = curve;
  timer2.start();
  EnableButtons(kFirstEchoButton, kLastEchoButton, false);
}

void Timer2Timer(QTimer& timer2) {
  timer2.stop();
  EnableButtons(kFirstEchoButton, kLastEchoButton, false);
  const TickEnd end;
  EchoState& state = echoState();
  const int curve = state.echoCurveIndex;
  ResetEchoView(curve);
  const FieldWindow window = EchoFieldWindow(curve);
  state.accumulateCurve0 = false;
  AcquireEcho(curve, window.firstIndex, window.count);
}

}  // namespace tavro
