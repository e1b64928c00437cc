#include "echo/echo_view.h"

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

QString ModeName(int mode) {
  switch (mode) {
    case kViewShiftPeak: return QStringLiteral("Shift Peak");
    case kViewClear: return QStringLiteral("Clear");
    default: return QStringLiteral("Original");
  }
}

}  // namespace

void CycleEchoView(int curve) {
  EchoState& state = echoState();
  const auto c = static_cast<size_t>(curve);
  // Converted before anything changes: a start that is not a number leaves
  // the mode, the caption and the series as they were.
  const int64_t start = StrToInt(FieldText(StartField(curve)));
  const int mode = (state.echoViewMode[c] + 1) % 3;
  const QString lengthText = FieldText(LengthField(curve));
  const bool draw = mode != kViewClear && !lengthText.isEmpty();
  const int64_t length = draw ? StrToInt(lengthText) : 0;

  state.echoViewMode[c] = mode;
  SetButtonCaption(ViewButton(curve), ModeName(mode));
  QLineSeries* series = mainWindow().echo_series.at(c);
  if (mode == kViewClear) {
    if (series != nullptr) series->clear();
    if (curve == 0) ClearGatheredPlots();
    return;
  }
  if (!draw) return;
  if (curve == 0) ClearGatheredPlots();
  const int64_t from = mode == kViewShiftPeak ? state.EchoShift[c] : start;
  state.labelOffset[c] = from;
  // No 4096 limit here; the shift reference and the fields may name any
  // window, and only the part inside the curve is read.
  if (series != nullptr) series->replace(ViewPoints(state.EchoSamples[c], from, start + length));
}

void ResetEchoView(int curve) {
  echoState().echoViewMode[static_cast<size_t>(curve)] = kViewOriginal;
  SetButtonCaption(ViewButton(curve), ModeName(kViewOriginal));
}

}  // namespace tavro
