#include "imagefinder/image_file.h"

namespace imagefinder {

cv::Mat LoadImageFileWithReason(const std::string& path, LoadReason& reason) {
  cv::Mat image = LoadImageFile(path);
  reason = image.empty() ? LoadReason::Damaged : LoadReason::None;
  return image;
}

}  // namespace imagefinder
