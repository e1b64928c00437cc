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

// The median time of `runs` runs of `work`, in ms.
template <typename Work>
double MedianMs(int runs, Work work) {
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    work();
    times.push_back(Ms(std::chrono::steady_clock::now() - start));
  }
  return Median(times);
}

}  // namespace tavro::bench
