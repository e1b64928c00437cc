#include "echo/echo_plot.h"

#include <QLineSeries>

#include "widgets/window_controls.h"
#include "echo/echo_controls.h"
#include "echo/echo_points.h"
#include "echo/echo_state.h"
#include "echo/gathered_plots.h"
#include "widgets/conversion.h"
#include "widgets/main_window_handles.h"

namespace tavro {
namespace {

// Shape k of the chart marks this marker (max is not drawn, shape 3 never).
struct MarkShape {
  int shape;
  int marker;
};
constexpr MarkShape kMarkShapes[] = {{1, 1}, {2, 2}, {0, 3}};

}  // namespace

FieldWindow EchoFieldWindow(int curve) {
  const QString start = FieldText(StartField(curve));
  const QString length = FieldText(LengthField(curve));
  if (start.isEmpty() || length.isEmpty()) return {};
  return {StrToInt(start), StrToInt(length)};
}

void PlotEchoCurve(int curve, int firstIndex, int count) {
  EchoState& state = echoState();
  QLineSeries* series = mainWindow().echo_series.at(static_cast<size_t>(curve));
  const bool gathering = curve == 0 && state.accumulateCurve0;
  if (series != nullptr) {
    const QList<QPointF> points =
        PlotPoints(state.EchoSamples[static_cast<size_t>(curve)], firstIndex, count);
    // One call for the whole curve: point by point, a 30000-sample curve
    // would redraw and rescale the chart thousands of times.
    if (gathering) {
      AddGatheredPlot(points, firstIndex);
    } else {
      if (curve == 0) {
        ClearGatheredPlots();
        // An echo check's band and reference belong to the curve it judged.
        for (QLineSeries* overlay : mainWindow().echo_overlays) {
          if (overlay != nullptr) overlay->clear();
        }
      }
      series->replace(points);
    }
  }
  // A gathered plot has its own; the series keeps the one of its points.
  if (!gathering) state.labelOffset[static_cast<size_t>(curve)] = firstIndex;
  if (curve == 0) DrawEchoMarkers();
}

void DrawEchoMarkers() {
  const FieldWindow window = EchoFieldWindow(0);
  const int64_t s = window.firstIndex;
  const int64_t e = s + window.count;
  const EchoState& state = echoState();
  auto& marks = mainWindow().echo_marks;
  for (QLineSeries* mark : marks) {
    if (mark != nullptr) mark->clear();
  }
  for (const MarkShape& m : kMarkShapes) {
    QLineSeries* mark = marks[static_cast<size_t>(m.shape)];
    if (mark == nullptr) continue;
    const auto rectangle =
        MarkerRectangle(state.EchoSamples[0], state.EchoMarkers[static_cast<size_t>(m.marker)], s, e);
    if (rectangle) mark->replace(RectangleOutline(*rectangle));
  }
}

}  // namespace tavro
