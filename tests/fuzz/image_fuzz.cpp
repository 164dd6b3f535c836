// Image files as the finder loads them (DecodeImage, the decision on the
// stored layout) and the search on them (ImgSearch), on small images.
//
// Input: one image file. Only the formats that the finder reads (BMP, PNG,
// JPEG) are tried: the decoders of other formats in the system's OpenCV are
// not part of what the finder ships.

#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>

#include "fuzz_support.h"
#include "imagefinder/finder_io.h"
#include "imagefinder/image_file.h"
#include "imagefinder/matching.h"

using namespace imagefinder;

namespace {

constexpr int kScreenWidth = 48;
constexpr int kScreenHeight = 40;
// Larger images decode but are not searched: the search is the slow part.
constexpr size_t kLargestSearched = 64 * 64;

std::string GreyScreen() { return fuzz::ScratchFolder() + "grey.png"; }
std::string ColourScreen() { return fuzz::ScratchFolder() + "colour.png"; }

void WriteScreen(const std::string& path, int type) {
  cv::Mat m(kScreenHeight, kScreenWidth, type);
  cv::RNG(7).fill(m, cv::RNG::UNIFORM, 0, 256);
  std::vector<uchar> bytes;
  FUZZ_CHECK(cv::imencode(".png", m, bytes));
  fuzz::WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool IsPng(const uint8_t* d, size_t n) { return n >= 8 && std::memcmp(d, "\x89PNG\r\n\x1A\n", 8) == 0; }
// What the BMP, JPEG and PNG decoders claim, by the signatures they check.
// OpenCV tries its decoders in turn, so a file that none of these three
// claims would go to another (the system's build has a DICOM decoder that
// claims any file with "DICM" at byte 128, and aborts on some of them).
bool IsShippedFormat(const uint8_t* d, size_t n) {
  return IsPng(d, n) || (n >= 2 && d[0] == 'B' && d[1] == 'M') || (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF);
}

// The search of the template file in the image file, checked against what
// the loaded template allows.
void Search(const std::string& templ_path, const cv::Mat& templ, const std::string& image_path, const cv::Mat& image,
            int32_t method) {
  MatchOutputs out;
  const int32_t score = ImgSearch(templ_path, image_path, method, 0, out);
  const std::string line = ResultLine(score, out);
  const bool searchable = templ.type() == image.type() && templ.depth() == CV_8U && templ.cols <= image.cols &&
                          templ.rows <= image.rows;
  if (!searchable) {
    FUZZ_CHECK(line == "-1,0,0,0,0,false");
    return;
  }
  FUZZ_CHECK(out.TemplateWidth == templ.cols && out.TemplateHeight == templ.rows);
  FUZZ_CHECK(out.MatchX >= 0 && out.MatchX <= image.cols - templ.cols);
  FUZZ_CHECK(out.MatchY >= 0 && out.MatchY <= image.rows - templ.rows);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
  // Small images only: the decoders refuse an image of more pixels before
  // allocating it (a header of a few bytes may declare 300 million pixels,
  // which the decoders would otherwise allocate, and the fuzzer report as
  // running out of memory). OpenCV reads the limit when it is loaded, before
  // this runs, so the process starts again with the limit set.
  if (!getenv("OPENCV_IO_MAX_IMAGE_PIXELS")) {
    setenv("OPENCV_IO_MAX_IMAGE_PIXELS", "1048576", 1);
    execv("/proc/self/exe", *argv);
    std::perror("execv");
    std::abort();
  }
  cv::setNumThreads(1);
  WriteScreen(GreyScreen(), CV_8UC1);
  WriteScreen(ColourScreen(), CV_8UC3);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!IsShippedFormat(data, size)) return 0;
  const cv::Mat image = DecodeImage(data, size);
  if (image.empty()) return 0;
  FUZZ_CHECK(image.channels() == 1 || image.channels() == 3);
  FUZZ_CHECK(image.depth() == CV_8U || image.depth() == CV_16U);
  if (IsPng(data, size) && size >= 26 && std::memcmp(data + 12, "IHDR", 4) == 0) {
    // A PNG is grey exactly when its colour type says so.
    FUZZ_CHECK((image.channels() == 1) == (data[25] == 0 || data[25] == 4));
  }
  if (image.total() > kLargestSearched) return 0;

  const std::string path = fuzz::ScratchFolder() + "input.img";
  fuzz::WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
  const int32_t method = data[size - 1] % 4;
  Search(path, image, path, image, method);
  static const cv::Mat grey = cv::imread(GreyScreen(), cv::IMREAD_UNCHANGED);
  static const cv::Mat colour = cv::imread(ColourScreen(), cv::IMREAD_UNCHANGED);
  Search(path, image, GreyScreen(), grey, method);
  Search(path, image, ColourScreen(), colour, method);
  return 0;
}
