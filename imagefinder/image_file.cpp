#include "imagefinder/image_file.h"

#include <cstdint>
#include <exception>
#include <limits>
#include <memory>

#include <opencv2/imgcodecs.hpp>

#include "base/file_stream.h"

namespace imagefinder {

cv::Mat LoadImageFile(const std::string& path) {
  try {
    // Others may keep the file open, even for writing, while we read it.
    auto file = base::FileStream::TryOpenRead(path, base::Share::DenyNone);
    if (!file) return {};
    const int64_t size = file->Size();
    if (size <= 0 || size > std::numeric_limits<int>::max()) return {};
    // Left uninitialised: the read fills every byte.
    const std::unique_ptr<uchar[]> bytes(new uchar[static_cast<size_t>(size)]);
    file->ReadBuffer(bytes.get(), static_cast<size_t>(size));
    file->Close();
    return cv::imdecode(cv::Mat(1, static_cast<int>(size), CV_8U, bytes.get()),
                        cv::IMREAD_ANYDEPTH | cv::IMREAD_ANYCOLOR);
  } catch (const std::exception&) {
    // A failed read, a decoder's error or no memory for a huge image: all of
    // them mean the image cannot be loaded.
    return {};
  }
}

}  // namespace imagefinder
