#pragma once
// The arithmetic every benchmark's figures share.
#include <algorithm>
#include <chrono>
#include <vector>

namespace tavro::bench {

inline double Ms(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The middle sample (the mean of the two middle ones for an even count); 0
// without samples.
inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

}  // namespace tavro::bench
