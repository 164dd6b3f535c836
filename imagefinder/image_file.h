#pragma once
// Reading an image file into an OpenCV matrix. The bytes are read by our own
// file stream (a wide-character path on Windows, so any name works) and
// decoded from memory.

#include <string>

#include <opencv2/core/mat.hpp>

namespace imagefinder {

// The image in the file at the UTF-8 path, in its own depth, with one channel
// when it is grey and three when it has colour (an alpha channel is dropped).
// An empty matrix when the file cannot be opened or read, or holds no image
// that the decoders understand. Raises nothing.
cv::Mat LoadImageFile(const std::string& path);

}  // namespace imagefinder
