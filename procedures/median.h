#pragma once
namespace tavro {

// Sorts the n readings ascending in place and returns the one at n / 2: for
// ten readings the upper of the two middle ones.
float MedianOf(float* readings, int n);

}  // namespace tavro
