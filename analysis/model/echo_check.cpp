/*
 * Judges a curve against a golden curve. CheckEcho cuts the golden curve's window out of the curve
 * and finds its peaks with the golden curve's threshold. It then marks where the curve leaves the
 * band and scores the share of samples inside the band outside the golden echoes' frames. For each
 * echo the golden curve has, it adds a position measurement and an amplitude measurement. The
 * check passes when every measurement passes.
 */
#include "analysis/model/echo_check.h"

#include <cmath>

namespace tavro {
namespace {

EchoCheckMeasurement Judged(const QString& name, double value, const QString& unit, double low, double high) {
  // The value passes when it lies within [low, high], both ends included.
  return {name, value, unit, low, high, low <= value && value <= high, {}};
}

}  // namespace

EchoPeaks GoldenPeaks(const GoldenCurve& golden) {
  // Searches the median, rounded back to samples, using the golden curve's own threshold.
  return FindEchoPeaks(GoldenMedianCurve(golden).View(), {.threshold = golden.limits.peakThreshold});
}

EchoCheck CheckEcho(const EchoCurveView& curve, const GoldenCurve& golden) {
  // Finds the golden peaks again on every call; the three-argument form takes peaks found once.
  return CheckEcho(curve, golden, GoldenPeaks(golden));
}

EchoCheck CheckEcho(const EchoCurveView& curve, const GoldenCurve& golden, const EchoPeaks& goldenPeaks) {
  EchoCheck check;
  const auto n = static_cast<int64_t>(golden.median.size());
  // Where the golden window starts inside the curve. A curve starting at 0 with 30000 samples and
  // a golden window starting at 1000 with 5000 samples give offset 1000, and 1000 + 5000 fits.
  const int64_t offset = golden.firstIndex - curve.firstIndex;
  if (n == 0 || offset < 0 || offset + n > static_cast<int64_t>(curve.samples.size())) {
    check.error = QStringLiteral("the curve covers samples %1-%2, the golden curve of %3 needs %4-%5")
                      .arg(curve.firstIndex)
                      .arg(curve.firstIndex + static_cast<int64_t>(curve.samples.size()) - 1)
                      .arg(golden.model)
                      .arg(golden.firstIndex)
                      .arg(golden.firstIndex + n - 1);
    // After an error, pass stays false and there are no measurements.
    return check;
  }
  // The window keeps the curve's own markers, so its echoes are sought where its own transmitter
  // placed them.
  const EchoCurveView window{golden.firstIndex, curve.samples.subspan(static_cast<size_t>(offset), static_cast<size_t>(n)),
                             curve.markers};
  check.goldenPeaks = goldenPeaks;
  check.peaks = FindEchoPeaks(window, {.threshold = golden.limits.peakThreshold});

  // The band, outside the golden echoes' frames.
  const EchoCurveView goldenWindow{golden.firstIndex, window.samples, golden.markers};
  std::vector<SampleRange> frames;
  for (EchoKind kind : kNamedEchoes) {
    // Frames are made only for echoes the golden curve has; a marker not strictly inside the
    // window gives no frame.
    if (!check.goldenPeaks.Named(kind)) continue;
    const int marker = golden.markers[kind == EchoKind::kFirst    ? kMarkerFirst
                                      : kind == EchoKind::kSecond ? kMarkerSecond
                                                                  : kMarkerEnd];
    if (auto frame = EchoFrame(goldenWindow, marker)) frames.push_back(*frame);
  }
  int64_t judged = 0, inside = 0;
  int64_t leftAt = -1;  // where the curve left the band; -1 while inside
  for (int64_t i = 0; i < n; ++i) {
    const double x = window.samples[static_cast<size_t>(i)];
    const bool in = golden.lower[static_cast<size_t>(i)] <= x && x <= golden.upper[static_cast<size_t>(i)];
    const int64_t index = golden.firstIndex + i;
    // A run outside the band is recorded as [first sample out, first sample back in). Out from
    // 1005 through 1007 and back in at 1008 gives {1005, 1008}.
    if (!in && leftAt < 0) leftAt = index;
    if (in && leftAt >= 0) {
      check.outside.push_back({leftAt, index});
      leftAt = -1;
    }
    bool framed = false;
    for (const SampleRange& f : frames) framed = framed || (index >= f.from && index < f.to);
    if (framed) continue;
    ++judged;
    if (in) ++inside;
  }
  // A run still open at the end closes at the window's end.
  if (leftAt >= 0) check.outside.push_back({leftAt, golden.firstIndex + n});
  if (judged > 0) {
    // For example, 4900 of 5000 judged samples inside gives 98 %, which passes when it is at least
    // insideBandMin.
    const double share = 100.0 * static_cast<double>(inside) / static_cast<double>(judged);
    check.measurements.push_back(
        Judged(QStringLiteral("inside band"), share, QStringLiteral("%"), golden.limits.insideBandMin, 100.0));
  } else {
    // The echoes' frames cover the whole window: the band judged nothing,
    // which is no 100 %.
    check.measurements.push_back({QStringLiteral("inside band"), std::nullopt, QStringLiteral("%"),
                                  golden.limits.insideBandMin, 100.0, true, QStringLiteral("not checked")});
  }

  // Each echo of the golden curve, against the same echo of this one.
  for (EchoKind kind : kNamedEchoes) {
    const auto& reference = check.goldenPeaks.Named(kind);
    if (!reference) continue;
    const QString name = QString::fromLatin1(EchoKindName(kind));
    const auto& found = check.peaks.Named(kind);
    const double p = golden.limits.positionMm, a = golden.limits.amplitudePercent;
    // A missing echo fails its position. Its amplitude counts as a -100 % change, judged against
    // ±amplitudePercent.
    if (!found) {
      check.measurements.push_back({name + QStringLiteral(" position"), std::nullopt, QStringLiteral("mm"), -p, p,
                                    false, QStringLiteral("missing")});
      check.measurements.push_back(Judged(name + QStringLiteral(" amplitude"), -100.0, QStringLiteral("%"), -a, a));
      continue;
    }
    check.measurements.push_back(
        Judged(name + QStringLiteral(" position"), found->mm - reference->mm, QStringLiteral("mm"), -p, p));
    // The change is relative: a reference of 400 counts and a found 360 give -10 %. A reference of
    // 0 or less gives 0.
    const double change = reference->amplitude > 0
                              ? 100.0 * (found->amplitude - reference->amplitude) / reference->amplitude
                              : 0.0;
    check.measurements.push_back(Judged(name + QStringLiteral(" amplitude"), change, QStringLiteral("%"), -a, a));
  }
  check.pass = true;
  // The unchecked band entry carries pass true, so it does not fail the check.
  for (const EchoCheckMeasurement& m : check.measurements) check.pass = check.pass && m.pass;
  return check;
}

}  // namespace tavro
