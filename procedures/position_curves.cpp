/*
 * Reads echo curve 0 at a table position and keeps it in the shared procedure state, then at a
 * run's end turns the gathered curves into one PNG map. CapturePositionCurve closes the
 * transmitter's Modbus link around the echo port's read and reopens it afterwards. It then appends
 * a PositionCurve to procedureState().position_curves. FinishPositionMap takes that whole list,
 * draws the map, attaches it to the run and shows it. Captures must therefore come before
 * FinishPositionMap, which leaves the list empty.
 */
#include "procedures/position_curves.h"

#include <QBuffer>
#include <QImage>

#include "analysis/view/position_map.h"
#include "connection/control/link_objects.h"
#include "echo/echo_acquisition.h"
#include "echo/echo_plot.h"
#include "echo/echo_port.h"
#include "echo/echo_state.h"
#include "echo/echo_view.h"
#include "echo/echo_window.h"
#include "echo/quiet_wait.h"
#include "procedures/procedure_state.h"
#include "records/recorder/recorder.h"
#include "widgets/conversion.h"
#include "widgets/main_window_handles.h"
#include "widgets/window_controls.h"

namespace tavro {
namespace {

constexpr int kLineRestMs = 100;
constexpr int kMapWidth = 800;
constexpr int kMapRowHeight = 12;

}  // namespace

void CapturePositionCurve(int32_t position) {
  ProcedureState& state = procedureState();
  // Off unless the setting turned it on; then nothing is read and the list stays empty.
  if (!state.curve_per_position) return;
  const FieldWindow window = EchoFieldWindow(0);
  // A window with no samples, or one that does not fit the echo buffer, is only logged: the link
  // is not touched and no curve is added.
  if (window.count <= 0 || !EchoWindowFits(window.firstIndex, window.count)) {
    LogLine(QStringLiteral("Position curve: no window in (1)Start Addr and Data Length"));
    return;
  }
  ModbusMaster& link = transmitterLink();
  // The link is closed for the echo read and reopened only if it was open before the read.
  const bool wasOpen = link.IsOpen();
  if (wasOpen) link.Close();
  QuietWait(kLineRestMs);
  EchoState& echo = echoState();
  bool read = false;
  if (OpenEchoPort()) {
    ResetEchoView(0);
    // With accumulation off, curve 0 holds only this read rather than a sum with earlier ones.
    echo.accumulateCurve0 = false;
    read = AcquireEcho(0, window.firstIndex, window.count);
    echo.EchoPort.Close();
    QuietWait(kLineRestMs);
  }
  // The link is reopened from the window's port and baud boxes with 8 data bits, even when the
  // echo read failed.
  if (wasOpen) {
    const MainWindowHandles& handles = mainWindow();
    link.Open(ComboText(handles.port_box).toStdString(), static_cast<uint32_t>(StrToInt(ComboText(handles.baud_box))),
              8, 0, 0);
  }
  if (!read) {
    LogLine(QStringLiteral("Position curve at %1 mm not read").arg(position));
    return;
  }
  PositionCurve curve;
  curve.positionMm = position;
  curve.curve.firstIndex = window.firstIndex;
  // Only the window's samples are copied, starting at firstIndex; the markers are copied entry by
  // entry, as many as the curve's marker array holds.
  const auto* first = echo.EchoSamples[0].data() + window.firstIndex;
  curve.curve.samples.assign(first, first + window.count);
  for (size_t k = 0; k < curve.curve.markers.size(); ++k) curve.curve.markers[k] = echo.EchoMarkers[k];
  state.position_curves.push_back(std::move(curve));
}

void FinishPositionMap(const QString& runId) {
  ProcedureState& state = procedureState();
  if (state.position_curves.empty()) return;
  // The curves are moved into the drawing and the list is cleared, so the next run starts empty; a
  // null image attaches and shows nothing.
  const QImage map = DrawPositionMap(std::move(state.position_curves), kMapWidth, kMapRowHeight);
  state.position_curves.clear();
  if (map.isNull()) return;
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  // The PNG bytes go to an in-memory buffer and are attached to the run under the name "position
  // map".
  map.save(&buffer, "PNG");
  AttachToRun(runId, {QStringLiteral("position map"), QStringLiteral("image/png"), png});
  ShowPositionMap(map);
}

}  // namespace tavro
