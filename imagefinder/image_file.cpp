#include "imagefinder/image_file.h"

#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>

#include <opencv2/imgcodecs.hpp>

#include "base/file_stream.h"

namespace imagefinder {
namespace {

// True when the bytes start a PNG whose header chunk declares grey samples
// (colour type 0, grey, or 4, grey with alpha). The header chunk comes first:
// the 8-byte signature, its length and "IHDR", width, height, bit depth at
// byte 24 and the colour type at byte 25.
bool IsGreyPng(const unsigned char* bytes, size_t size) {
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size < 26 || std::memcmp(bytes, kSignature, sizeof(kSignature)) != 0 ||
      std::memcmp(bytes + 12, "IHDR", 4) != 0)
    return false;
  const unsigned char colour_type = bytes[25];
  return colour_type == 0 || colour_type == 4;
}

// The decoder's flags for the stored layout. With "any colour" OpenCV keeps
// one channel for what its decoder reads as grey and makes three of
// everything else; its PNG decoder reads grey with alpha as four channels, so
// a grey PNG is decoded as grey instead, which drops the alpha channel and
// leaves the grey samples as they are. Other grey files (a BMP with a palette
// of greys, a JPEG of one component) come out of "any colour" as one channel.
int LoadFlags(const unsigned char* bytes, size_t size) {
  const int flags = cv::IMREAD_ANYDEPTH | cv::IMREAD_IGNORE_ORIENTATION;
  return IsGreyPng(bytes, size) ? flags : flags | cv::IMREAD_ANYCOLOR;
}

}  // namespace

cv::Mat DecodeImage(const unsigned char* bytes, size_t size) {
  if (size == 0 || size > static_cast<size_t>(std::numeric_limits<int>::max())) return {};
  try {
    // The matrix header only borrows the bytes for the decoder.
    const cv::Mat buffer(1, static_cast<int>(size), CV_8U, const_cast<unsigned char*>(bytes));
    return cv::imdecode(buffer, LoadFlags(bytes, size));
  } catch (const std::exception&) {
    // A decoder's error or no memory for a huge image: the image cannot be
    // loaded.
    return {};
  }
}

cv::Mat LoadImageFile(const std::string& path) {
  std::unique_ptr<unsigned char[]> bytes;
  size_t size = 0;
  try {
    // Others may keep the file open, even for writing, while we read it.
    auto file = base::FileStream::TryOpenRead(path, base::Share::DenyNone);
    if (!file) return {};
    const int64_t file_size = file->Size();
    if (file_size <= 0 || file_size > std::numeric_limits<int>::max()) return {};
    size = static_cast<size_t>(file_size);
    // Left uninitialised: the read fills every byte.
    bytes.reset(new unsigned char[size]);
    file->ReadBuffer(bytes.get(), size);
    file->Close();
  } catch (const std::exception&) {
    // A failed read or no memory for the bytes.
    return {};
  }
  return DecodeImage(bytes.get(), size);
}

}  // namespace imagefinder
