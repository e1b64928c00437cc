// A curve reduced to the pixel columns of a view, without a window: on
// curves of every shape the chart meets, the reduction reaches as high and as
// low in every column as the full curve, enters and leaves each column where
// it does, and leaves the view as it does.
#include <gtest/gtest.h>

#include <QList>
#include <algorithm>
#include <optional>
#include <QPointF>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "echo/pixel_columns.h"

namespace tavro {
namespace {

using Curve = QList<QPointF>;

// Samples 0 ... n-1 at x = their index, y as `shape` gives.
Curve Sampled(int n, const std::function<double(int)>& shape) {
  Curve curve;
  for (int i = 0; i < n; ++i) curve.append(QPointF(i, shape(i)));
  return curve;
}

uint32_t Noise(int i) {
  uint32_t v = static_cast<uint32_t>(i) * 2654435761u + 12345u;
  v ^= v >> 13;
  return v * 1664525u + 1013904223u;
}

// An echo: a base line, a sharp one-sample peak, a wide second echo, noise.
double Echo(int i) {
  double y = 2048 + static_cast<int>(Noise(i) >> 28) - 8;
  if (i == 1200) y = 4000;
  if (i >= 7000 && i < 7400) y += 1500 * std::sin((i - 7000) * 3.14159265 / 400);
  return y;
}

struct Shape {
  const char* name;
  Curve curve;
};

std::vector<Shape> Shapes() {
  Curve gaps = Sampled(30000, Echo);
  // Samples left out (a broken sample is not plotted): x jumps.
  gaps.remove(1100, 300);
  gaps.remove(20000, 5000);
  return {
      {"echo", Sampled(30000, Echo)},
      {"noise", Sampled(30000, [](int i) { return static_cast<double>(Noise(i) % 4096); })},
      {"flat", Sampled(30000, [](int) { return 2048.0; })},
      {"flat runs and steps", Sampled(30000, [](int i) { return (i / 997) % 2 ? 3000.0 : 100.0; })},
      {"one-sample spikes", Sampled(30000, [](int i) { return i % 1013 == 0 ? 4095.0 : i % 977 == 0 ? 0.0 : 2000.0; })},
      {"samples left out", gaps},
      {"ramp", Sampled(30000, [](int i) { return i % 4096; })},
  };
}

struct View {
  const char* name;
  PixelGrid grid;
};

const View kViews[] = {
    {"whole curve on 650 px", {0, 29999, 64.3, 650}},
    {"whole curve on 1300 device px", {0, 29999, 128.6, 1300}},
    {"window of 2000", {1000, 2999, 57, 650}},
    {"zoomed: 300 samples on 650 px", {1100, 1400, 57, 650}},
    {"a range past the end", {25000, 40000, 0.5, 650}},
    {"a range before the start", {-5000, 1000, 10, 650}},
    {"one column", {0, 29999, 0, 1}},
};

struct ColumnEnvelope {
  double low, high;
  QPointF first, last;
};

std::map<int64_t, ColumnEnvelope> Envelopes(const Curve& points, const PixelGrid& grid) {
  std::map<int64_t, ColumnEnvelope> columns;
  for (const QPointF& p : points) {
    if (p.x() < grid.xMin || p.x() > grid.xMax) continue;
    const int64_t c = grid.Column(p.x());
    auto [at, added] = columns.try_emplace(c, ColumnEnvelope{p.y(), p.y(), p, p});
    if (added) continue;
    at->second.low = std::min(at->second.low, p.y());
    at->second.high = std::max(at->second.high, p.y());
    at->second.last = p;
  }
  return columns;
}

// True when every point of `part` is a point of `whole`, in the same order.
bool InOrderWithin(const Curve& part, const Curve& whole) {
  qsizetype k = 0;
  for (const QPointF& p : part) {
    while (k < whole.size() && whole[k] != p) ++k;
    if (k == whole.size()) return false;
    ++k;
  }
  return true;
}

TEST(PixelColumns, TheReductionDrawsTheFullCurvesEnvelopeInEveryColumn) {
  for (const Shape& shape : Shapes()) {
    for (const View& view : kViews) {
      SCOPED_TRACE(std::string(shape.name) + ", " + view.name);
      const Curve reduced = ReduceToColumns(shape.curve, view.grid);
      EXPECT_TRUE(InOrderWithin(reduced, shape.curve)) << "only the curve's own points, in order";

      const auto full = Envelopes(shape.curve, view.grid);
      const auto kept = Envelopes(reduced, view.grid);
      ASSERT_EQ(full.size(), kept.size()) << "the same columns are drawn";
      for (const auto& [column, envelope] : full) {
        const ColumnEnvelope& k = kept.at(column);
        ASSERT_EQ(k.low, envelope.low) << "column " << column;
        ASSERT_EQ(k.high, envelope.high) << "column " << column;
        ASSERT_EQ(k.first, envelope.first) << "column " << column << ": the line comes in where it did";
        ASSERT_EQ(k.last, envelope.last) << "column " << column << ": and goes on where it did";
      }
      // At most four a column, and the neighbours beyond either end.
      EXPECT_LE(reduced.size(), 4 * static_cast<qsizetype>(full.size()) + 2);

      // The line leaves the view towards the same points as the full one.
      auto before = std::find_if(shape.curve.rbegin(), shape.curve.rend(),
                                 [&](const QPointF& p) { return p.x() < view.grid.xMin; });
      auto after = std::find_if(shape.curve.begin(), shape.curve.end(),
                                [&](const QPointF& p) { return p.x() > view.grid.xMax; });
      if (before != shape.curve.rend()) {
        EXPECT_TRUE(reduced.contains(*before));
      }
      if (after != shape.curve.end()) {
        EXPECT_TRUE(reduced.contains(*after));
      }
    }
  }
}

TEST(PixelColumns, FewerSamplesThanPixelsAreEachDrawnOnce) {
  const Curve curve = Sampled(30000, Echo);
  struct Case {
    PixelGrid grid;
    qsizetype from, to;  // the samples shown, with their neighbours
  };
  const Case cases[] = {
      {{1100, 1400, 57, 650}, 1099, 1401},
      {{0, 499, 0.25, 650}, 0, 500},
      {{29500, 29999, 3, 800}, 29499, 29999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.grid.xMin);
    EXPECT_EQ(ReduceToColumns(curve, c.grid), curve.mid(c.from, c.to - c.from + 1));
  }
}

TEST(PixelColumns, AWholeCurveComesDownToTheColumnsItCovers) {
  const Curve curve = Sampled(30000, [](int i) { return static_cast<double>(Noise(i) % 4096); });
  const Curve reduced = ReduceToColumns(curve, {0, 29999, 0, 650});
  EXPECT_LE(reduced.size(), 4 * 651);
  EXPECT_GE(reduced.size(), 2 * 650) << "noise has a lowest and a highest in every column";
}

TEST(PixelColumns, WhatCannotBePlacedIsLeftAsItIs) {
  const Curve curve = Sampled(5000, Echo);
  Curve unordered = curve;
  std::swap(unordered[10], unordered[4000]);
  const struct {
    const char* name;
    Curve points;
    PixelGrid grid;
  } cases[] = {
      {"no width yet", curve, {0, 4999, 0, 0}},
      {"an empty range", curve, {100, 100, 0, 650}},
      {"a reversed range", curve, {4999, 0, 0, 650}},
      {"a range that is not a number", curve, {0, std::nan(""), 0, 650}},
      {"points out of x order", unordered, {0, 4999, 0, 650}},
      {"no points", {}, {0, 4999, 0, 650}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReduceToColumns(c.points, c.grid), c.points);
  }
}

// What the line fills in each column, swept once along it, is what the line
// takes over that column's stretch of x, asked column by column.
TEST(PixelColumns, ALinesColumnsAreWhatItTakesOverEachColumnsStretch) {
  for (const Shape& shape : Shapes()) {
    for (const View& view : kViews) {
      SCOPED_TRACE(std::string(shape.name) + ", " + view.name);
      const PixelGrid& g = view.grid;
      const double perColumn = (g.xMax - g.xMin) / g.width;
      std::vector<ColumnSpan> expected;
      for (int64_t c = g.Column(g.xMin); c <= g.Column(g.xMax); ++c) {
        const double x0 = std::max(g.xMin, g.xMin + (static_cast<double>(c) - g.left) * perColumn);
        const double x1 = std::min(g.xMax, g.xMin + (static_cast<double>(c + 1) - g.left) * perColumn);
        if (const auto span = LineSpan(shape.curve, x0, x1)) expected.push_back({c, span->low, span->high});
      }
      const std::vector<ColumnSpan> spans = LineColumnSpans(shape.curve, g);
      ASSERT_EQ(spans.size(), expected.size());
      for (size_t k = 0; k < spans.size(); ++k) {
        ASSERT_EQ(spans[k].column, expected[k].column);
        ASSERT_NEAR(spans[k].low, expected[k].low, 1e-6) << "column " << spans[k].column;
        ASSERT_NEAR(spans[k].high, expected[k].high, 1e-6) << "column " << spans[k].column;
      }
    }
  }
  // A lone point fills its own column; nothing fills nothing.
  const PixelGrid grid{0, 100, 0, 50};
  const std::vector<ColumnSpan> lone = LineColumnSpans({QPointF(31, 7)}, grid);
  ASSERT_EQ(lone.size(), 1u);
  EXPECT_EQ(lone[0].column, 15);
  EXPECT_EQ(lone[0].low, 7);
  EXPECT_EQ(lone[0].high, 7);
  EXPECT_TRUE(LineColumnSpans({}, grid).empty());
  EXPECT_TRUE(LineColumnSpans({QPointF(500, 7)}, grid).empty());
  EXPECT_TRUE(LineColumnSpans(Sampled(10, Echo), {0, 9, 0, 0}).empty()) << "no width";
  // A line that turns back in x is followed all the same.
  const std::vector<ColumnSpan> back = LineColumnSpans({{0, 0}, {10, 10}, {5, 20}}, {0, 10, 0, 10});
  ASSERT_EQ(back.size(), 11u);
  EXPECT_EQ(std::make_pair(back[5].low, back[5].high), std::make_pair(5.0, 20.0));
  EXPECT_EQ(std::make_pair(back[9].low, back[9].high), std::make_pair(9.0, 12.0));
  EXPECT_EQ(std::make_pair(back[10].low, back[10].high), std::make_pair(10.0, 10.0));
}

// Many lines' columns merged: each column keeps its stretches apart, lowest
// first, whatever order the lines come in.
TEST(PixelColumns, ManyLinesColumnsMergeWhereTheyMeet) {
  using Stretches = std::vector<std::pair<double, double>>;
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> added;  // into column 3, in turn
    Stretches merged;
  };
  const Case cases[] = {
      {"apart", {{5, 6}, {1, 2}}, {{1, 2}, {5, 6}}},
      {"overlapping", {{1, 3}, {2, 5}}, {{1, 5}}},
      {"one inside another", {{1, 10}, {2, 3}}, {{1, 10}}},
      {"touching", {{2, 3}, {1, 2}}, {{1, 3}}},
      {"one bridging two", {{1, 2}, {5, 6}, {9, 9}, {2, 5}}, {{1, 6}, {9, 9}}},
      {"one over all", {{1, 2}, {5, 6}, {9, 9}, {0, 20}}, {{0, 20}}},
      {"a point between", {{1, 2}, {7, 8}, {4, 4}}, {{1, 2}, {4, 4}, {7, 8}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ColumnUnion columns({0, 100, 0, 10});
    for (const auto& [low, high] : c.added) columns.Add({{3, low, high}, {7, 50, 50}});
    Stretches got;
    for (const YSpan& s : columns.At(3)) got.push_back({s.low, s.high});
    EXPECT_EQ(got, c.merged);
    ASSERT_EQ(columns.At(7).size(), 1u) << "another column keeps its own";
    EXPECT_TRUE(columns.At(4).empty());
  }
  ColumnUnion columns({0, 100, 0, 10});
  EXPECT_EQ(columns.First(), 0);
  EXPECT_EQ(columns.Last(), 10);
  columns.Add({{-1, 0, 1}, {11, 0, 1}, {500, 0, 1}});
  EXPECT_TRUE(columns.At(-1).empty() && columns.At(11).empty() && columns.At(500).empty()) << "outside the grid";
}

TEST(PixelColumns, TheLinesSpanOverARangeOfX) {
  const Curve line{{0, 10}, {10, 20}, {20, 0}, {30, 40}};
  struct Case {
    double x0, x1;
    std::optional<std::pair<double, double>> span;
  };
  const Case cases[] = {
      {4, 6, {{14, 16}}},    // between two points: the segment there
      {8, 12, {{16, 20}}},   // around a point: it, and the segments to each end
      {-5, 2, {{10, 12}}},   // over the first point
      {25, 35, {{20, 40}}},  // over the last
      {35, 40, {}},          // past the end
      {-9, -1, {}},          // before the start
      {0, 30, {{0, 40}}},    // all of it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x0);
    const auto span = LineSpan(line, c.x0, c.x1);
    ASSERT_EQ(span.has_value(), c.span.has_value());
    if (!span) continue;
    EXPECT_DOUBLE_EQ(span->low, c.span->first);
    EXPECT_DOUBLE_EQ(span->high, c.span->second);
  }
  EXPECT_FALSE(LineSpan({}, 0, 10));
}

}  // namespace
}  // namespace tavro
