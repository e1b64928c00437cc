#pragma once
// The plausibility rule of a written calibration table: counts rise with
// distance, every distance is set, and beyond 300 mm each step of counts
// lies within half and one and a half intervals.
#include <array>
#include <cstddef>
#include <cstdint>

namespace tavro {

inline constexpr int kCalibrationEntries = 20;
using TableColumn = std::array<uint16_t, kCalibrationEntries>;

// The index of the first faulty entry among the first n, or n when there
// is none. Entry 0 is never judged; with n = 0 the scan cannot reach n and
// the answer is 1. n must not exceed 20.
int FirstTableFault(const TableColumn& counts, const TableColumn& distances, int n, int32_t interval);

}  // namespace tavro
