/*
 * Fills the echo chart's overlay series for an echo check and empties them again. ShowEchoCheck
 * turns the band's lower and upper envelopes, an optional reference curve and the step line from
 * OutsideSteps into point lists, and passes each to the series the main window keeps in
 * echo_overlays for that overlay. Every x is a sample index minus curve 0's label offset, so the
 * overlays line up with the curve they judge. ClearEchoCheck empties every overlay series that
 * exists.
 */
#include "analysis/view/echo_overlay.h"

#include <QLineSeries>
#include <algorithm>

#include "echo/echo_state.h"
#include "widgets/main_window_handles.h"

namespace tavro {
namespace {

// One point per value, x stepping by one from firstIndex less the offset: firstIndex 1000, offset
// 200 and three values give x 800, 801 and 802.
QList<QPointF> Points(const std::vector<double>& values, int64_t firstIndex, int64_t labelOffset) {
  QList<QPointF> points;
  points.reserve(static_cast<qsizetype>(values.size()));
  const auto x0 = static_cast<double>(firstIndex - labelOffset);
  for (size_t k = 0; k < values.size(); ++k) points.append(QPointF(x0 + static_cast<double>(k), values[k]));
  return points;
}

void Replace(EchoOverlay which, const QList<QPointF>& points) {
  // An overlay with no series in the main window is skipped without error.
  if (QLineSeries* series = mainWindow().echo_overlays[which]) series->replace(points);
}

}  // namespace

QList<QPointF> OutsideSteps(const GoldenCurve& band, const EchoCheck& check, int64_t labelOffset, double foot,
                            double height) {
  QList<QPointF> points;
  // With no median there is no window to span, so the step line is left empty.
  if (band.median.empty()) return points;
  const auto x = [&](int64_t index) { return static_cast<double>(index - labelOffset); };
  // Index of the band's last sample: firstIndex 1000 with 500 samples gives 1499.
  const int64_t last = band.firstIndex + static_cast<int64_t>(band.median.size()) - 1;
  points.append(QPointF(x(band.firstIndex), foot));
  for (const SampleRange& r : check.outside) {
    // The raise spans the samples outside, its last one included.
    points.append(QPointF(x(r.from), foot));
    points.append(QPointF(x(r.from), foot + height));
    points.append(QPointF(x(r.to - 1), foot + height));
    points.append(QPointF(x(r.to - 1), foot));
  }
  points.append(QPointF(x(last), foot));
  return points;
}

void ShowEchoCheck(const GoldenCurve& band, const EchoCheck& check, const EchoCurve* reference) {
  // Offset of curve 0, the curve the check judged.
  const int64_t offset = echoState().labelOffset[0];
  Replace(kOverlayLower, Points(band.lower, band.firstIndex, offset));
  Replace(kOverlayUpper, Points(band.upper, band.firstIndex, offset));
  if (reference != nullptr) {
    // The reference's whole counts are widened to doubles so Points can take them.
    const std::vector<double> samples(reference->samples.begin(), reference->samples.end());
    Replace(kOverlayReference, Points(samples, reference->firstIndex, offset));
  } else {
    Replace(kOverlayReference, {});
  }
  // Without a lower envelope there is no lowest point to set the foot by, and min_element below
  // needs at least one value.
  if (band.lower.empty()) {
    Replace(kOverlayOutside, {});
    return;
  }
  // Below the band's lowest point, a twentieth of its span high.
  const double low = *std::min_element(band.lower.begin(), band.lower.end());
  const double top = *std::max_element(band.upper.begin(), band.upper.end());
  // Lower minimum 400 and upper maximum 2400 give a height of 100 and a foot at 300; the floor of
  // 1 keeps a raise visible on a flat band.
  const double height = std::max(1.0, (top - low) / 20);
  Replace(kOverlayOutside, OutsideSteps(band, check, offset, low - height, height));
}

void ClearEchoCheck() {
  for (QLineSeries* series : mainWindow().echo_overlays) {
    if (series != nullptr) series->clear();
  }
}

}  // namespace tavro
