// The position map: the target's echo moving with the table draws a
// slanted line, an echo that stays put a vertical one; a one-sample echo
// survives the reduction to pixel columns.
#include <gtest/gtest.h>

#include <QColor>

#include "analysis/view/position_map.h"
#include "tests/analysis/synthetic_curve.h"

namespace tavro::test {
namespace {

// The brightest column of a pixel row (by the ramp's value).
int BrightestColumn(const QImage& image, int y) {
  int best = 0;
  int bestValue = -1;
  for (int x = 0; x < image.width(); ++x) {
    const int value = QColor(image.pixel(x, y)).value();
    if (value > bestValue) {
      bestValue = value;
      best = x;
    }
  }
  return best;
}

TEST(PositionMap, TheMovingEchoSlantsAndAFixedOneStandsStill) {
  // Ten positions given out of order; the level echo at 4 samples per mm,
  // a fixed reflection at sample 3500 (weaker), 4000 samples from 1000.
  std::vector<PositionCurve> curves;
  for (int k : {3, 0, 7, 1, 9, 2, 8, 4, 6, 5}) {
    const double mm = 100.0 + 50.0 * k;
    curves.push_back({mm, SyntheticCurve(1000, 4000, {{1200 + 4 * mm, 900}, {3500, 500}}, {}, 3, k + 1)});
  }
  const QImage map = DrawPositionMap(curves, 400, 3);
  ASSERT_EQ(map.size(), QSize(400, 30));
  for (int k = 0; k < 10; ++k) {
    SCOPED_TRACE(k);
    const double mm = 100.0 + 50.0 * k;
    const int expected = static_cast<int>((1200 + 4 * mm - 1000) * 400 / 4000);
    EXPECT_NEAR(BrightestColumn(map, 3 * k + 1), expected, 1);  // nearest position at the top
    // The fixed echo: the same column, brighter than the baseline, in every row.
    const int fixed = (3500 - 1000) * 400 / 4000;
    EXPECT_GT(QColor(map.pixel(fixed, 3 * k)).value(), QColor(map.pixel(5, 3 * k)).value() + 40);
  }
}

TEST(PositionMap, AOneSampleEchoSurvivesTheColumns) {
  EchoCurve curve = SyntheticCurve(0, 30000, {}, {}, 0);
  curve.samples[12345] += 800;
  const QImage map = DrawPositionMap({{500, curve}}, 300, 1);
  EXPECT_EQ(BrightestColumn(map, 0), 12345 * 300 / 30000);
  EXPECT_EQ(map.pixel(123, 0), PositionMapColour(1.0));
  EXPECT_EQ(map.pixel(10, 0), PositionMapColour(0.0));
  EXPECT_TRUE(DrawPositionMap({}, 300, 1).isNull());
}

}  // namespace
}  // namespace tavro::test
