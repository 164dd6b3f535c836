// Why LoadImageFile gave nothing. The load itself is LoadImageFile's, so the
// viewer sees exactly the image that the finder sees; only after a failure
// is the file looked at again, step by step, to tell the reason. Kept apart
// from image_file.cpp so that the finder program does not link it.

#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "base/file_stream.h"
#include "imagefinder/image_file.h"

namespace imagefinder {
namespace {

// The formats that every build of the finder decodes, told by their first
// bytes as the decoders tell them.
bool SupportedSignature(const unsigned char* bytes, size_t size) {
  static constexpr unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return true;
  if (size >= sizeof(kPng) && std::memcmp(bytes, kPng, sizeof(kPng)) == 0) return true;
  return size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

// Decodes the bytes once more, watching what the decoder raises: its pixel
// limit (checked on the header's size before any allocation) and a failed
// allocation both mean too large; everything else, damage.
LoadReason DecodeFailure(const unsigned char* bytes, size_t size) {
  try {
    const cv::Mat buffer(1, static_cast<int>(size), CV_8U, const_cast<unsigned char*>(bytes));
    const cv::Mat image =
        cv::imdecode(buffer, cv::IMREAD_ANYDEPTH | cv::IMREAD_ANYCOLOR | cv::IMREAD_IGNORE_ORIENTATION);
    // Decoded this time: the first attempt can only have run out of memory.
    return image.empty() ? LoadReason::Damaged : LoadReason::TooLarge;
  } catch (const std::bad_alloc&) {
    return LoadReason::TooLarge;
  } catch (const cv::Exception& e) {
    if (e.code == cv::Error::StsNoMem) return LoadReason::TooLarge;
    // The size check asserts each limit separately; a width or height of 0
    // fails the same check and is damage.
    if (e.func.find("validateInputImageSize") != std::string::npos && e.err.find("MAX_IMAGE") != std::string::npos)
      return LoadReason::TooLarge;
    return LoadReason::Damaged;
  } catch (const std::exception&) {
    return LoadReason::Damaged;
  }
}

LoadReason Diagnose(const std::string& path) {
  std::optional<base::FileStream> file;
  try {
    file = base::FileStream::TryOpenRead(path, base::Share::DenyNone);
  } catch (const std::exception&) {
  }
  if (!file) return base::FileExists(path) ? LoadReason::Unreadable : LoadReason::Missing;

  std::unique_ptr<unsigned char[]> bytes;
  size_t size = 0;
  try {
    const int64_t file_size = file->Size();
    if (file_size == 0) return LoadReason::Empty;
    if (file_size > std::numeric_limits<int>::max()) return LoadReason::TooLarge;
    if (file_size < 0) return LoadReason::Unreadable;
    size = static_cast<size_t>(file_size);
    bytes.reset(new unsigned char[size]);
    file->ReadBuffer(bytes.get(), size);
  } catch (const std::bad_alloc&) {
    return LoadReason::TooLarge;
  } catch (const std::exception&) {
    return LoadReason::Unreadable;
  }
  if (!SupportedSignature(bytes.get(), size)) return LoadReason::Unsupported;
  return DecodeFailure(bytes.get(), size);
}

}  // namespace

cv::Mat LoadImageFileWithReason(const std::string& path, LoadReason& reason) {
  cv::Mat image = LoadImageFile(path);
  if (!image.empty()) {
    reason = image.depth() == CV_16U ? LoadReason::SixteenBit : LoadReason::None;
    return image;
  }
  try {
    reason = Diagnose(path);
  } catch (...) {
    reason = LoadReason::Damaged;
  }
  return image;
}

}  // namespace imagefinder
