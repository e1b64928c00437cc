/*
 * Maps chart x values onto pixel columns and reduces or measures a curve column by column.
 * ReduceToColumns keeps a few points per column plus a neighbour outside the view on each side.
 * LineColumnSpans clips each segment to the view and records the y range it covers in each column.
 * ColumnUnion merges such spans from many lines into sorted, disjoint stretches per column. The
 * binary searches need points in x order: ReduceToColumns and LineColumnSpans check for it, while
 * LineSpan assumes it.
 */
#include "echo/pixel_columns.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tavro {
namespace {

// Compares x alone, so the searches below can probe with QPointF(x, 0).
bool ByX(const QPointF& a, const QPointF& b) { return a.x() < b.x(); }

// PixelGrid::Column for the thousands of points of a curve: the scale
// worked out once, the floor inline.
struct Columns {
  explicit Columns(const PixelGrid& grid)
      : left(grid.left), xMin(grid.xMin), perX(grid.width / (grid.xMax - grid.xMin)) {}
  int64_t operator()(double x) const {
    const double at = std::clamp(left + (x - xMin) * perX, -1e15, 1e15);
    const auto c = static_cast<int64_t>(at);
    // Truncation rounds toward zero, so a negative position is stepped down to its floor: -0.5
    // truncates to 0, which is above -0.5, so the column is -1.
    return c > at ? c - 1 : c;
  }
  double left, xMin, perX;
};

// The line's y at x on the segment from a to b (a.x() <= x <= b.x()).
double Between(const QPointF& a, const QPointF& b, double x) {
  // A vertical segment would divide by zero; it takes a's y.
  if (b.x() == a.x()) return a.y();
  return a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x());
}

}  // namespace

// xMax > xMin keeps the scale from dividing by zero, and width >= 1 gives at least one column.
bool PixelGrid::Valid() const {
  return std::isfinite(xMin) && std::isfinite(xMax) && xMax > xMin && std::isfinite(left) &&
         std::isfinite(width) && width >= 1;
}

int64_t PixelGrid::Column(double x) const {
  const double at = left + (x - xMin) * (width / (xMax - xMin));
  // Far outside the view, a column number only has to keep its order.
  return static_cast<int64_t>(std::floor(std::clamp(at, -1e15, 1e15)));
}

QList<QPointF> ReduceToColumns(const QList<QPointF>& points, const PixelGrid& grid) {
  if (!grid.Valid() || !std::is_sorted(points.begin(), points.end(), ByX)) return points;
  // The range [first, end) is every point with xMin <= x <= xMax.
  const auto first = std::lower_bound(points.begin(), points.end(), QPointF(grid.xMin, 0), ByX);
  const auto end = std::upper_bound(first, points.end(), QPointF(grid.xMax, 0), ByX);
  const Columns columnOf(grid);

  QList<QPointF> kept;
  // The last point left of the view, so the line enters from outside.
  if (first != points.begin()) kept.append(*(first - 1));
  for (auto column = first; column != end;) {
    const int64_t c = columnOf(column->x());
    auto low = column, high = column, last = column;
    // Points are sorted, so a column's points are consecutive and the scan stops at the first
    // point of the next column.
    for (auto p = column + 1; p != end && columnOf(p->x()) == c; ++p) {
      if (p->y() < low->y()) low = p;
      if (p->y() > high->y()) high = p;
      last = p;
    }
    std::array<decltype(column), 4> four{column, low, high, last};
    // Sorting the iterators restores the points' order, and equal iterators are appended once. For
    // y values 3, 1, 5 in one column, the four are p0, p1, p2, p2, so three points are kept.
    std::sort(four.begin(), four.end());
    for (size_t k = 0; k < four.size(); ++k) {
      if (k == 0 || four[k] != four[k - 1]) kept.append(*four[k]);
    }
    column = last + 1;
  }
  if (end != points.end()) kept.append(*end);
  return kept;
}

std::optional<YSpan> LineSpan(const QList<QPointF>& points, double x0, double x1) {
  // An empty list or a reversed window gives none. A window lying wholly left or right of the
  // points also ends with none, since nothing is taken.
  if (points.isEmpty() || x1 < x0) return std::nullopt;
  const auto inside = std::lower_bound(points.begin(), points.end(), QPointF(x0, 0), ByX);
  const auto end = std::upper_bound(inside, points.end(), QPointF(x1, 0), ByX);
  std::optional<YSpan> span;
  const auto take = [&span](double y) {
    if (!span) span = YSpan{y, y};
    span->low = std::min(span->low, y);
    span->high = std::max(span->high, y);
  };
  for (auto p = inside; p != end; ++p) take(p->y());
  // The segments that cross the window's ends.
  if (inside != points.begin() && inside != points.end()) take(Between(*(inside - 1), *inside, x0));
  // end - 1 is the last point at or before x1 and end the first after it.
  if (end != points.begin() && end != points.end()) take(Between(*(end - 1), *end, x1));
  return span;
}

std::vector<ColumnSpan> LineColumnSpans(const QList<QPointF>& points, const PixelGrid& grid) {
  std::vector<ColumnSpan> spans;
  if (!grid.Valid() || points.isEmpty()) return spans;
  // With xMin 0, xMax 100, left 10 and width 50, the columns run from 10 to 60 (51 slots), and
  // perColumn is 2.
  const int64_t first = grid.Column(grid.xMin);
  const int64_t last = grid.Column(grid.xMax);
  const double perColumn = (grid.xMax - grid.xMin) / grid.width;
  const Columns columnOf(grid);
  // Every x met is inside the view; rounding stays in its columns.
  const auto column = [&](double x) { return std::clamp(columnOf(x), first, last); };
  // x of the left edge of column c.
  const auto edge = [&](int64_t c) { return grid.xMin + (static_cast<double>(c) - grid.left) * perColumn; };
  struct Span {
    double low = 0, high = -1;  // empty while low > high
  };
  std::vector<Span> columns(static_cast<size_t>(last - first + 1));
  const auto take = [&](int64_t c, double y0, double y1) {
    Span& s = columns[static_cast<size_t>(c - first)];
    const double low = std::min(y0, y1), high = std::max(y0, y1);
    if (s.low > s.high) {
      s = {low, high};
    } else {
      s.low = std::min(s.low, low);
      s.high = std::max(s.high, high);
    }
  };
  // Points in x order: only the segments that reach the view.
  qsizetype from = 1, to = points.size();
  // Unsorted points have every segment checked. For sorted points, from starts at the first point
  // in view but never below 1, so the segment coming in is kept. to reaches one past the first
  // point beyond the view, so the segment going out is kept.
  if (std::is_sorted(points.begin(), points.end(), ByX)) {
    const auto in = std::lower_bound(points.begin(), points.end(), QPointF(grid.xMin, 0), ByX);
    const auto out = std::upper_bound(in, points.end(), QPointF(grid.xMax, 0), ByX);
    from = std::max<qsizetype>(1, in - points.begin());
    to = std::min<qsizetype>(points.size(), out - points.begin() + 1);
  }
  // A single point has no segment and is drawn only inside the view.
  if (points.size() == 1) {
    const QPointF& p = points.front();
    if (p.x() >= grid.xMin && p.x() <= grid.xMax) take(column(p.x()), p.y(), p.y());
  }
  for (qsizetype i = from; i < to; ++i) {
    QPointF a = points[i - 1], b = points[i];
    // For unsorted points, this orders each segment left to right.
    if (a.x() > b.x()) std::swap(a, b);
    if (b.x() < grid.xMin || a.x() > grid.xMax) continue;
    // Held to the view: where the segment crosses its edges.
    double xa = a.x(), ya = a.y(), xb = b.x(), yb = b.y();
    if (xa < grid.xMin) {
      ya = Between(a, b, grid.xMin);
      xa = grid.xMin;
    }
    if (xb > grid.xMax) {
      yb = Between(a, b, grid.xMax);
      xb = grid.xMax;
    }
    const int64_t ca = column(xa), cb = column(xb);
    if (ca == cb) {
      take(ca, ya, yb);
      continue;
    }
    // Across columns: in each, from where it enters to where it leaves.
    const double slope = (yb - ya) / (xb - xa);
    // With perColumn 2 and the view starting at x 0 in column 0, a segment from (1, 0) to (5, 4)
    // fills column 0 with y 0 to 1, column 1 with 1 to 3 and column 2 with 3 to 4.
    for (int64_t c = ca; c <= cb; ++c) {
      const double x0 = c == ca ? xa : std::clamp(edge(c), xa, xb);
      const double x1 = c == cb ? xb : std::clamp(edge(c + 1), x0, xb);
      take(c, ya + slope * (x0 - xa), ya + slope * (x1 - xa));
    }
  }
  // Only columns that something reached are output, left to right.
  for (size_t k = 0; k < columns.size(); ++k) {
    if (columns[k].low <= columns[k].high) {
      spans.push_back({first + static_cast<int64_t>(k), columns[k].low, columns[k].high});
    }
  }
  return spans;
}

// An invalid grid leaves no columns, so Last() is First() - 1, Add ignores every span and At
// returns the empty list.
ColumnUnion::ColumnUnion(const PixelGrid& grid) : grid_(grid) {
  if (!grid.Valid()) return;
  first_ = grid.Column(grid.xMin);
  columns_.resize(static_cast<size_t>(grid.Column(grid.xMax) - first_ + 1));
}

void ColumnUnion::Add(const std::vector<ColumnSpan>& spans) {
  for (const ColumnSpan& span : spans) {
    if (span.column < First() || span.column > Last()) continue;
    std::vector<YSpan>& column = columns_[static_cast<size_t>(span.column - first_)];
    // The stretches it meets become one with it.
    YSpan merged{span.low, span.high};
    // This finds the first stretch reaching merged.low, which relies on the stretches staying
    // sorted and disjoint. With [0,1], [3,4] and [6,7], adding [1,3.5] merges the first two into
    // [0,4] and leaves [6,7].
    auto at = std::lower_bound(column.begin(), column.end(), merged.low,
                               [](const YSpan& s, double low) { return s.high < low; });
    auto end = at;
    while (end != column.end() && end->low <= merged.high) {
      merged.low = std::min(merged.low, end->low);
      merged.high = std::max(merged.high, end->high);
      ++end;
    }
    // Inserting where the erased stretches were keeps the column sorted.
    at = column.erase(at, end);
    column.insert(at, merged);
  }
}

const std::vector<YSpan>& ColumnUnion::At(int64_t column) const {
  // A static empty list, so an out-of-range column can still be returned by reference.
  static const std::vector<YSpan> kNone;
  if (column < First() || column > Last()) return kNone;
  return columns_[static_cast<size_t>(column - first_)];
}

}  // namespace tavro
