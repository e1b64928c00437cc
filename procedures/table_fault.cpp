/*
 * Scans the count and distance columns of a calibration table for the first entry that breaks the
 * plausibility rule.
 */
#include "procedures/table_fault.h"

namespace tavro {

int FirstTableFault(const TableColumn& counts, const TableColumn& distances, int n, int32_t interval) {
  // The allowed band for a step: interval 100 gives 50 to 150 inclusive, so beyond 300 mm a step
  // of 160 or 40 is a fault.
  const auto hi = static_cast<int32_t>(interval * 1.5);
  const auto lo = static_cast<int32_t>(interval * 0.5);
  int i = 1;
  // The scan stops at 20 entries even when n is larger.
  for (; i < n && i < kCalibrationEntries; ++i) {
    const int32_t previous = counts[static_cast<size_t>(i - 1)];
    const int32_t count = counts[static_cast<size_t>(i)];
    const int32_t distance = distances[static_cast<size_t>(i)];
    const int32_t step = count - previous;
    if (previous > count || distance == 0 || (distance > 300 && (step > hi || step < lo))) break;
  }
  return i;
}

}  // namespace tavro
