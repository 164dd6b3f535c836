#pragma once
// Test images of uniform noise: the same pixels for the same seed, on every
// platform (OpenCV's own generator), so a fixture made of them is a fixture.

#include <cstdint>

#include <opencv2/core.hpp>

namespace testing_support {

// rows × cols of the given type, each sample uniform in [lo, hi).
inline cv::Mat Noise(int rows, int cols, int type, int lo, int hi, uint64_t seed) {
  cv::Mat m(rows, cols, type);
  cv::RNG(seed).fill(m, cv::RNG::UNIFORM, lo, hi);
  return m;
}

}  // namespace testing_support
