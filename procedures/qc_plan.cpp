/*
 * Computes the QC test's target distances, converts a loop current to a distance and judges a
 * point against its tolerance, without touching the window.
 */
#include "procedures/qc_plan.h"

#include <cmath>

namespace tavro {
namespace {

constexpr int kFivePoints = 5;

}  // namespace

std::vector<int32_t> QcTargets(int32_t start, int32_t end, int32_t interval) {
  std::vector<int32_t> targets;
  if (interval == 0) {
    if (end < start) return targets;
    // Example: start 0 and end 1250 give 312.5, cut to 312 and then to 300, so the targets are 0,
    // 300, 600, 900 and 1250.
    int32_t step = static_cast<int32_t>((static_cast<double>(end) - start) * 0.25);
    step -= step % 100;
    for (int k = 0; k < kFivePoints - 1; ++k) targets.push_back(start + k * step);
    targets.push_back(end);
    return targets;
  }
  // Example: start 0, end 350 and interval 100 give a count of 4 and the targets 0, 100, 200 and
  // 300. The float check against End also ends the loop.
  const int64_t count = (static_cast<int64_t>(end) - start) / interval + 1;
  auto distance = static_cast<float>(start);
  for (int64_t k = 0; k < count && distance <= static_cast<float>(end); ++k) {
    targets.push_back(static_cast<int32_t>(distance));
    distance += static_cast<float>(interval);
  }
  return targets;
}

double CurrentToDistance(float milliamperes, double minLevel, double maxLevel) {
  // 0.0625 is 1/16, the width of the 4 to 20 mA span; at 12 mA the result lies halfway between the
  // two levels.
  return minLevel - (static_cast<double>(milliamperes) - 4.0) * ((minLevel - maxLevel) * 0.0625);
}

bool QcPointPasses(double error, double tolerance) { return std::fabs(error) <= tolerance; }

}  // namespace tavro
