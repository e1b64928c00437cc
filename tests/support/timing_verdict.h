#pragma once
// Judges wall-time samples on a machine that stalls now and then (a sleeping
// thread may wake up to ~120 ms late). A wait or a time-out must never end
// early, so every sample keeps the strict lower bound. The upper side is
// judged on the median, which a stall or two cannot move, with a tight
// margin; a single sample is capped only against gross faults (a wrong
// constant, a doubled wait).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

namespace tavro::test {

struct TimingBounds {
  double atLeastMs;      // every sample
  double medianAtMostMs; // the median
  double eachAtMostMs;   // every sample: gross faults only
};

inline double MedianMs(std::vector<double> samples) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  const size_t n = samples.size();
  return n % 2 == 1 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
}

inline ::testing::AssertionResult WithinTiming(const std::vector<double>& samplesMs,
                                                const TimingBounds& bounds) {
  std::ostringstream all;
  all << "samples (ms):";
  for (double s : samplesMs) all << ' ' << s;
  const double median = MedianMs(samplesMs);
  all << "; median " << median << "; bounds: each >= " << bounds.atLeastMs << ", median <= "
      << bounds.medianAtMostMs << ", each <= " << bounds.eachAtMostMs;
  if (samplesMs.empty()) return ::testing::AssertionFailure() << "no samples";
  for (double s : samplesMs) {
    if (s < bounds.atLeastMs) return ::testing::AssertionFailure() << "ended early: " << all.str();
    if (s > bounds.eachAtMostMs) return ::testing::AssertionFailure() << "gross overrun: " << all.str();
  }
  if (median > bounds.medianAtMostMs) {
    return ::testing::AssertionFailure() << "median too long: " << all.str();
  }
  return ::testing::AssertionSuccess() << all.str();
}

// Milliseconds between two points of the steady clock.
inline double MsBetween(std::chrono::steady_clock::time_point from,
                        std::chrono::steady_clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

inline double MsSince(std::chrono::steady_clock::time_point from) {
  return MsBetween(from, std::chrono::steady_clock::now());
}

}  // namespace tavro::test
