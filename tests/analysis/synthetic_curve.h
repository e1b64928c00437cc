#pragma once
// Curves of known echoes: Gaussian pulses on a baseline, with uniform
// integer noise of a seeded generator.
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "analysis/model/golden_curve.h"

namespace tavro::test {

struct Pulse {
  double at;      // sample index
  double height;  // counts above the baseline
  double sigma = 11.0;
};

inline constexpr double kBaseline = 2048;

inline EchoCurve SyntheticCurve(int64_t first, int count, const std::vector<Pulse>& pulses,
                                EchoMarkerSet markers, int noise = 0, uint32_t seed = 1) {
  EchoCurve curve;
  curve.firstIndex = first;
  curve.markers = markers;
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> jitter(-noise, noise);
  for (int k = 0; k < count; ++k) {
    const double i = static_cast<double>(first + k);
    double y = kBaseline;
    for (const Pulse& p : pulses) y += p.height * std::exp(-0.5 * std::pow((i - p.at) / p.sigma, 2));
    const long value = std::lround(y) + (noise > 0 ? jitter(rng) : 0);
    curve.samples.push_back(static_cast<int16_t>(std::clamp(value, 0L, 4095L)));
  }
  return curve;
}

}  // namespace tavro::test
