#include "echo/pixel_columns.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tavro {
namespace {

bool ByX(const QPointF& a, const QPointF& b) { return a.x() < b.x(); }

// The line's y at x on the segment from a to b (a.x() <= x <= b.x()).
double Between(const QPointF& a, const QPointF& b, double x) {
  if (b.x() == a.x()) return a.y();
  return a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x());
}

}  // namespace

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
  const auto first = std::lower_bound(points.begin(), points.end(), QPointF(grid.xMin, 0), ByX);
  const auto end = std::upper_bound(first, points.end(), QPointF(grid.xMax, 0), ByX);

  QList<QPointF> kept;
  if (first != points.begin()) kept.append(*(first - 1));
  for (auto column = first; column != end;) {
    const int64_t c = grid.Column(column->x());
    auto low = column, high = column, last = column;
    for (auto p = column + 1; p != end && grid.Column(p->x()) == c; ++p) {
      if (p->y() < low->y()) low = p;
      if (p->y() > high->y()) high = p;
      last = p;
    }
    std::array<decltype(column), 4> four{column, low, high, last};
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
  if (end != points.begin() && end != points.end()) take(Between(*(end - 1), *end, x1));
  return span;
}

}  // namespace tavro
