#pragma once
// The points and outlines the echo chart shows, computed from a curve's
// samples. A point's x is its distance from the first sample shown; its
// label (the sample index) is x plus that first index. Every loop here is
// held inside the curve, whatever window the fields or the transmitter name.
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <optional>
#include <span>

namespace tavro {

// Samples below this are drawn by a plot after an acquisition; the 12-bit
// converter never gives more, so anything above is a broken sample.
inline constexpr int kEchoPlotLimit = 4096;
// Half the side of a marker's rectangle, in samples and in counts.
inline constexpr int kEchoMarkHalfSide = 400;

// The window [firstIndex, firstIndex + count) after an acquisition: samples
// of 4096 or more are left out.
QList<QPointF> PlotPoints(std::span<const int16_t> curve, int64_t firstIndex, int64_t count);

// Every sample from `from` while below `end`, x counted from `from`.
QList<QPointF> ViewPoints(std::span<const int16_t> curve, int64_t from, int64_t end);

// The rectangle around a marker at sample `marker` of curve 0, in the
// window [s, e): drawn only strictly inside it (and inside the curve).
std::optional<QRectF> MarkerRectangle(std::span<const int16_t> curve0, int64_t marker, int64_t s,
                                      int64_t e);

// The closed outline of a rectangle, corner by corner.
QList<QPointF> RectangleOutline(const QRectF& rectangle);

// What the pointer resting at x shows: the nearest point's sample index and
// value ("1200: 2000"); empty without points.
QString PointTip(const QList<QPointF>& points, int64_t labelOffset, qreal x);

// Where the chart puts a value on its plot area: the axes' ranges on the
// area's size, x to the right and y up from the bottom edge.
struct PlotMapping {
  double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
  double width = 0, height = 0;

  bool operator==(const PlotMapping&) const = default;
  bool Valid() const;
  QPointF ToPixel(const QPointF& value) const;
  QPointF ToValue(const QPointF& pixel) const;
};

// The point a pointer at `pointer` (plot-area pixels) rests on when every
// point has a marker that takes the pointer within `reach` pixels of it: the
// first point whose marker holds it; none when no marker does.
std::optional<QPointF> PointUnderMarker(const QList<QPointF>& points, const PlotMapping& mapping,
                                        const QPointF& pointer, qreal reach);

}  // namespace tavro
