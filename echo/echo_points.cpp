/*
 * Turns a curve's samples into the points, marker outlines and pointer tips the echo chart shows,
 * and converts between values and plot-area pixels. Every sample loop clamps both ends through
 * Clip, so a window past either end of the curve just yields fewer points, while x stays measured
 * from the requested start.
 */
#include "echo/echo_points.h"

#include <algorithm>
#include <cmath>

namespace tavro {
namespace {

// The size itself is allowed, as it serves as a loop end: on a 30000-sample curve, -50 gives 0 and
// 31000 gives 30000.
int64_t Clip(int64_t index, std::span<const int16_t> curve) {
  return std::clamp<int64_t>(index, 0, static_cast<int64_t>(curve.size()));
}

}  // namespace

QList<QPointF> PlotPoints(std::span<const int16_t> curve, int64_t firstIndex, int64_t count) {
  QList<QPointF> points;
  const int64_t from = Clip(firstIndex, curve);
  // With max, end is never before from, so a negative count or a window wholly past the curve
  // gives an empty loop and a zero reserve.
  const int64_t end = std::max(from, Clip(firstIndex + count, curve));
  points.reserve(end - from);
  for (int64_t i = from; i < end; ++i) {
    const int16_t sample = curve[static_cast<size_t>(i)];
    // Example: firstIndex 1200, count 3 and samples 2000, 5000, 1800 give (0,2000) and (2,1800);
    // the dropped sample leaves a gap in x.
    if (sample < kEchoPlotLimit) points.append(QPointF(static_cast<qreal>(i - firstIndex), sample));
  }
  return points;
}

QList<QPointF> ViewPoints(std::span<const int16_t> curve, int64_t from, int64_t end) {
  QList<QPointF> points;
  const int64_t first = Clip(from, curve);
  const int64_t last = std::max(first, Clip(end, curve));
  points.reserve(last - first);
  for (int64_t i = first; i < last; ++i) {
    points.append(QPointF(static_cast<qreal>(i - from), curve[static_cast<size_t>(i)]));
  }
  return points;
}

std::optional<QRectF> MarkerRectangle(std::span<const int16_t> curve0, int64_t marker, int64_t s,
                                      int64_t e) {
  if (!(s < marker && marker < e)) return std::nullopt;
  if (marker < 0 || marker >= static_cast<int64_t>(curve0.size())) return std::nullopt;
  const qreal y = curve0[static_cast<size_t>(marker)];
  const qreal x = static_cast<qreal>(marker - s);
  return QRectF(QPointF(x - kEchoMarkHalfSide, y - kEchoMarkHalfSide),
                QPointF(x + kEchoMarkHalfSide, y + kEchoMarkHalfSide));
}

QList<QPointF> RectangleOutline(const QRectF& r) {
  return {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft(), r.topLeft()};
}

QString PointTip(const QList<QPointF>& points, int64_t labelOffset, qreal x) {
  if (points.isEmpty()) return {};
  // The points run in x order; the nearest is one of the two around x.
  auto after = std::lower_bound(points.begin(), points.end(), x,
                                [](const QPointF& p, qreal value) { return p.x() < value; });
  // Steps back to the left neighbour when x is past the last point or strictly nearer the left
  // one; a tie keeps the right.
  if (after == points.end() || (after != points.begin() && x - (after - 1)->x() < after->x() - x)) {
    --after;
  }
  const int64_t index = static_cast<int64_t>(std::llround(after->x())) + labelOffset;
  return QStringLiteral("%1: %2").arg(index).arg(static_cast<int>(after->y()));
}

// Empty axis ranges or a zero-sized area would make ToPixel and ToValue divide by zero.
bool PlotMapping::Valid() const { return xMax > xMin && yMax > yMin && width > 0 && height > 0; }

QPointF PlotMapping::ToPixel(const QPointF& value) const {
  // Pixel rows grow downward: with y from 0 to 4096 and height 400, the value 1024 lands on row
  // 300.
  return {(value.x() - xMin) * (width / (xMax - xMin)), height - (value.y() - yMin) * (height / (yMax - yMin))};
}

QPointF PlotMapping::ToValue(const QPointF& pixel) const {
  return {xMin + pixel.x() * ((xMax - xMin) / width), yMin + (height - pixel.y()) * ((yMax - yMin) / height)};
}

std::optional<QPointF> PointUnderMarker(const QList<QPointF>& points, const PlotMapping& mapping,
                                        const QPointF& pointer, qreal reach) {
  if (!mapping.Valid()) return std::nullopt;
  for (const QPointF& p : points) {
    const QPointF at = mapping.ToPixel(p);
    // When the squares of neighbouring points overlap, the first in list order wins, not the
    // nearest.
    if (QRectF(at.x() - reach, at.y() - reach, 2 * reach, 2 * reach).contains(pointer)) return p;
  }
  return std::nullopt;
}

}  // namespace tavro
