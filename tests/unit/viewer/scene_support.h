#pragma once
// Small images for the viewer's tests: written to files through OpenCV's
// encoders, and noise to build scenes from.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "tests/unit/image_noise.h"
#include "tests/unit/test_support.h"

namespace scene_support {

// Writes the image in the format that the path's last four characters name
// (".png", ".bmp", ".jpg").
inline void WriteImage(const std::string& path, const cv::Mat& image) {
  std::vector<uchar> bytes;
  ASSERT_TRUE(cv::imencode(path.substr(path.size() - 4), image, bytes));
  testing_support::WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

using testing_support::Noise;

#ifdef CWV_REAL_SCREENS
// A screen of a real program kept in real_screens/ (see the README there).
inline std::string RealScreen(const std::string& name) {
#ifdef _WIN32
  return std::string("Z:") + CWV_REAL_SCREENS + "/" + name + ".png";
#else
  return std::string(CWV_REAL_SCREENS) + "/" + name + ".png";
#endif
}
#endif

}  // namespace scene_support
