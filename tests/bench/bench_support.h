#pragma once
// What the benchmarks and measuring programs share.

#include <algorithm>
#include <vector>

namespace bench_support {

// The middle of the samples (the upper one of the two middles of an even
// count): a stray slow run does not move it. 0 without samples.
inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace bench_support
