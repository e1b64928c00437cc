/*
 * Bubble-sorts the readings in place and returns the one at index n / 2. For n of 0 or less it
 * returns 0 without touching the array.
 */
#include "procedures/median.h"

#include <utility>

namespace tavro {

float MedianOf(float* readings, int n) {
  if (n <= 0) return 0;
  for (int pass = 0; pass < n - 1; ++pass) {
    for (int i = 0; i < n - 1 - pass; ++i) {
      if (readings[i] > readings[i + 1]) std::swap(readings[i], readings[i + 1]);
    }
  }
  return readings[n / 2];
}

}  // namespace tavro
