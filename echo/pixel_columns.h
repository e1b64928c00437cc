#pragma once
// What the chart draws of a curve: its points reduced to the pixel columns
// of the view. A full curve puts dozens of samples on each column; the eye
// sees only the column's first and last sample (where the line comes in and
// goes on) and its lowest and highest (how far it reaches), so those four
// per column draw the same picture, every peak and echo edge where the full
// curve puts it. Pure: no window, no chart.
#include <QList>
#include <QPointF>
#include <cstdint>
#include <optional>
#include <vector>

namespace tavro {

// The view's x axis on the screen's pixels: x = xMin falls at pixel
// `left`, x = xMax at `left + width` (device pixels, so a column is one
// pixel of the screen).
struct PixelGrid {
  double xMin = 0;
  double xMax = 0;
  double left = 0;
  double width = 0;

  bool operator==(const PixelGrid&) const = default;
  // A grid that can place a point: a range and a width.
  bool Valid() const;
  // The column a point at x falls in (only meaningful for a valid grid).
  int64_t Column(double x) const;
};

// The points of `points` (in x order) that draw, on `grid`, what all of them
// draw: per column the first, lowest, highest and last point, in their
// order, and the nearest point on either side of the range so the line
// leaves the view as the full curve does. A column with four points or
// fewer keeps them all, so a view with fewer points than pixels shows every
// point once. Points out of x order, or a grid that cannot place them, are
// returned as they are.
QList<QPointF> ReduceToColumns(const QList<QPointF>& points, const PixelGrid& grid);

// The lowest and highest y the line through `points` (in x order) takes
// between x0 and x1 (x0 <= x1): the points inside and the line where it
// crosses either end. None where the line does not reach.
struct YSpan {
  double low;
  double high;
};
std::optional<YSpan> LineSpan(const QList<QPointF>& points, double x0, double x1);

// What a one-pixel line through `points` fills in each pixel column of
// `grid` it crosses within the view: the lowest and highest y it takes
// there, where it crosses the column's edges included. Left to right;
// columns the line does not reach are left out. Points in x order are read
// only where the view shows them.
struct ColumnSpan {
  int64_t column;
  double low;
  double high;
};
std::vector<ColumnSpan> LineColumnSpans(const QList<QPointF>& points, const PixelGrid& grid);

// What many lines fill together on a grid: in each column, the stretches of
// y some line fills, merged where they meet, so a picture of a thousand
// lines is drawn again from a few stretches a column.
class ColumnUnion {
 public:
  explicit ColumnUnion(const PixelGrid& grid);
  const PixelGrid& Grid() const { return grid_; }
  void Add(const std::vector<ColumnSpan>& spans);
  // Columns First() ... Last(); each one's stretches apart, lowest first.
  int64_t First() const { return first_; }
  int64_t Last() const { return first_ + static_cast<int64_t>(columns_.size()) - 1; }
  const std::vector<YSpan>& At(int64_t column) const;

 private:
  PixelGrid grid_;
  int64_t first_ = 0;
  std::vector<std::vector<YSpan>> columns_;
};

}  // namespace tavro
