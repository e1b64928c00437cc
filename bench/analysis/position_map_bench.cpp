// The position map of a calibration: 20 curves of 4000 samples (the
// simulated transmitter's, the target 100 mm further at each position)
// drawn as the window shows it, 800 pixel columns by 20 rows of 12 pixels.
// The goal: under 100 ms. The model is the plain way: every sample painted
// as a pixel-wide rectangle in its colour with QPainter, in a picture as
// wide as the span. Both as the median of several runs.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cstdio>
#include <vector>

#include "analysis/view/position_map.h"
#include "bench/support/figures.h"
#include "sim/echo_curve.h"

namespace {

using tavro::bench::MedianMs;

constexpr double kGoalMs = 100;
constexpr int kRuns = 15;
constexpr int kCurves = 20, kSamples = 4000, kFirst = 1000;
constexpr int kWidth = 800, kRowHeight = 12;

std::vector<tavro::PositionCurve> Curves() {
  std::vector<tavro::PositionCurve> curves;
  for (int k = 0; k < kCurves; ++k) {
    tavro::sim::EchoScene scene;
    scene.levelMm = 100.0 + 40.0 * k;
    scene.probeLengthMm = 1000;
    scene.noiseSeed = static_cast<uint32_t>(k + 1);
    const std::vector<int16_t> all = tavro::sim::SynthesizeEcho(scene);
    const tavro::sim::EchoMarkers m = tavro::sim::MarkersFor(scene);
    tavro::PositionCurve p;
    p.positionMm = scene.levelMm;
    p.curve.firstIndex = kFirst;
    p.curve.samples.assign(all.begin() + kFirst, all.begin() + kFirst + kSamples);
    p.curve.markers = {m.max, m.first, m.second, m.end};
    curves.push_back(std::move(p));
  }
  return curves;
}

// Every sample a rectangle of its own.
QImage PlainMap(const std::vector<tavro::PositionCurve>& curves) {
  QImage image(kSamples, kCurves * kRowHeight, QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter painter(&image);
  for (size_t r = 0; r < curves.size(); ++r) {
    for (size_t k = 0; k < curves[r].curve.samples.size(); ++k) {
      const double level = (curves[r].curve.samples[k] - tavro::sim::kEchoBaseline) / 2048.0;
      painter.fillRect(static_cast<int>(k), static_cast<int>(r) * kRowHeight, 1, kRowHeight,
                       QColor(tavro::PositionMapColour(level)));
    }
  }
  return image;
}

}  // namespace

int main() {
  const std::vector<tavro::PositionCurve> curves = Curves();
  qint64 pixels = 0;
  const double mapMs = MedianMs(kRuns, [&] { pixels += tavro::DrawPositionMap(curves, kWidth, kRowHeight).sizeInBytes(); });
  const double plainMs = MedianMs(kRuns, [&] { pixels += PlainMap(curves).sizeInBytes(); });
  if (pixels == 0) return 1;
  std::printf("position map of %d curves x %d samples: %.3f ms (median of %d)\n", kCurves, kSamples, mapMs, kRuns);
  std::printf("plain model (a rectangle per sample):  %.3f ms\n", plainMs);
  std::printf("map / goal of %.0f ms: %.4f; map / plain model: %.4f\n", kGoalMs, mapMs / kGoalMs, mapMs / plainMs);
  if (mapMs >= kGoalMs) {
    std::printf("MISSED: the map takes %.1f ms\n", mapMs);
    return 1;
  }
  std::printf("goal met\n");
  return 0;
}
