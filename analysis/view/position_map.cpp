/*
 * Draws a set of curves, each taken at a table position, as one image, and shows it in one
 * reusable window. DrawPositionMap drops curves without samples, orders the rest by position, and
 * maps the union of their sample windows onto the pixel columns. Each column keeps its curve's
 * highest sample above that curve's median baseline, and all values are scaled by the highest in
 * the whole map before being coloured through a 256-step ramp built from PositionMapColour. Each
 * position fills rowHeight identical pixel rows. ShowPositionMap holds its window in a guarded
 * static pointer, so each map replaces the last until the window is closed.
 */
#include "analysis/view/position_map.h"

#include <QColor>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace tavro {
namespace {

constexpr int kLevels = 256;

// The baseline is the element at size/2 after nth_element, on a copy because nth_element reorders:
// {5, 1, 9, 3} gives index 2, the third smallest, 5.
double Baseline(const std::vector<int16_t>& samples) {
  if (samples.empty()) return 0;
  std::vector<int16_t> copy = samples;
  const auto half = copy.begin() + static_cast<std::ptrdiff_t>(copy.size() / 2);
  std::nth_element(copy.begin(), half, copy.end());
  return *half;
}

}  // namespace

QRgb PositionMapColour(double level) {
  // Level 0 gives hue 240 at value 0.25 (dark blue), 0.5 gives hue 150 at 0.625, 1 gives hue 60 at
  // full value (yellow).
  const double t = std::clamp(level, 0.0, 1.0);
  // Hue from blue (240) to yellow (60), brighter as it rises.
  return QColor::fromHsvF(static_cast<float>((240.0 - 180.0 * t) / 360.0), 1.0f,
                          static_cast<float>(0.25 + 0.75 * t))
      .rgb();
}

QImage DrawPositionMap(std::vector<PositionCurve> curves, int width, int rowHeight) {
  // Empty curves go first so they neither take a row nor pull the span's ends.
  curves.erase(std::remove_if(curves.begin(), curves.end(), [](const PositionCurve& p) { return p.curve.samples.empty(); }),
               curves.end());
  if (curves.empty() || width <= 0 || rowHeight <= 0) return {};
  // Stable, so curves at the same position keep their given order; the smallest position is the
  // top row.
  std::stable_sort(curves.begin(), curves.end(),
                   [](const PositionCurve& a, const PositionCurve& b) { return a.positionMm < b.positionMm; });
  // from becomes the smallest first index and to one past the largest end; as every curve left has
  // samples, span is at least 1.
  int64_t from = std::numeric_limits<int64_t>::max(), to = std::numeric_limits<int64_t>::min();
  for (const PositionCurve& p : curves) {
    from = std::min(from, p.curve.firstIndex);
    to = std::max(to, p.curve.firstIndex + static_cast<int64_t>(p.curve.samples.size()));
  }
  const int64_t span = to - from;

  // Each row's highest sample per column, above its baseline.
  std::vector<std::vector<double>> rows(curves.size(), std::vector<double>(static_cast<size_t>(width), 0.0));
  double top = 0;
  for (size_t r = 0; r < curves.size(); ++r) {
    const EchoCurve& curve = curves[r].curve;
    const double baseline = Baseline(curve.samples);
    std::vector<double>& row = rows[r];
    std::vector<bool> seen(static_cast<size_t>(width), false);
    for (size_t k = 0; k < curve.samples.size(); ++k) {
      const int64_t at = curve.firstIndex + static_cast<int64_t>(k) - from;
      // at runs from 0 to span - 1, so the column stays below width: span 4000 and width 800 put
      // five samples in each column, and at 3999 lands in column 799.
      const auto column = static_cast<size_t>(at * width / span);
      const double value = curve.samples[k] - baseline;
      // The first sample in a column replaces the initial 0, so a column below its baseline keeps
      // its highest (negative) value; columns no sample reaches stay at 0.
      if (!seen[column] || value > row[column]) row[column] = value;
      seen[column] = true;
    }
    // top starts at 0, so it is never negative; a map with nothing above any baseline draws every
    // pixel in the ramp's first colour.
    for (double v : row) top = std::max(top, v);
  }

  std::array<QRgb, kLevels> ramp{};
  for (int i = 0; i < kLevels; ++i) ramp[static_cast<size_t>(i)] = PositionMapColour(i / double(kLevels - 1));
  QImage image(width, static_cast<int>(curves.size()) * rowHeight, QImage::Format_RGB32);
  for (size_t r = 0; r < rows.size(); ++r) {
    const int y0 = static_cast<int>(r) * rowHeight;
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y0));
    for (int c = 0; c < width; ++c) {
      // Negative values are drawn as the baseline, and no value exceeds top, so the level stays
      // within 0 to 1.
      const double level = top > 0 ? std::max(0.0, rows[r][static_cast<size_t>(c)]) / top : 0.0;
      line[c] = ramp[static_cast<size_t>(std::lround(level * (kLevels - 1)))];
    }
    // The rest of the row's pixel rows are copies of its first.
    for (int y = 1; y < rowHeight; ++y) {
      std::memcpy(image.scanLine(y0 + y), line, static_cast<size_t>(width) * sizeof(QRgb));
    }
  }
  return image;
}

void ShowPositionMap(const QImage& map) {
  // QPointer turns null when WA_DeleteOnClose deletes the closed label, so the next call builds a
  // new window.
  static QPointer<QLabel> window;
  if (window == nullptr) {
    window = new QLabel;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("Position map"));
  }
  window->setPixmap(QPixmap::fromImage(map));
  // The window is sized to the image, one screen pixel per map pixel.
  window->resize(map.size());
  window->show();
}

}  // namespace tavro
