#pragma once
// The QC verify test's plan and verdict, apart from the window: which
// distances are visited and how a measured current becomes a distance.
#include <cstdint>
#include <vector>

namespace tavro {

// Interval != 0: (End - Start) / Interval + 1 distances from Start on,
// accumulated in single precision, while they do not pass End. Interval 0:
// the five-point plan Start, Start + step, + 2 step, + 3 step and End, with
// step a quarter of the span cut to whole hundreds; nothing when End is
// below Start. The distances are cut to whole millimetres.
std::vector<int32_t> QcTargets(int32_t start, int32_t end, int32_t interval);

// The distance a loop current stands for: minLevel at 4 mA, maxLevel at
// 20 mA, linear between.
double CurrentToDistance(float milliamperes, double minLevel, double maxLevel);

// A point passes when its error is within the tolerance, both ends
// included.
bool QcPointPasses(double error, double tolerance);

}  // namespace tavro
