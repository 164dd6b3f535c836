// Images load in the layout their files store: grey with or without alpha as
// one channel, colour as three, 16-bit samples kept, no orientation applied;
// and the result lines that the finder gives for such files.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "tests/unit/image_noise.h"
#include "image_fixtures.h"
#include "imagefinder/finder_io.h"
#include "imagefinder/image_file.h"
#include "imagefinder/matching.h"
#include "tests/unit/test_support.h"

using image_fixtures::PaletteBmp;
using image_fixtures::Png;
using image_fixtures::WithExifOrientation;
using imagefinder::LoadImageFile;
using testing_support::TempDir;
using testing_support::WriteFile;

using testing_support::Noise;

namespace {

constexpr int kW = 12;
constexpr int kH = 10;

std::string Encoded(const cv::Mat& m, const std::string& ext) {
  std::vector<uchar> bytes;
  EXPECT_TRUE(cv::imencode(ext, m, bytes));
  return std::string(bytes.begin(), bytes.end());
}

// The samples of a matrix, row by row, channel by channel, with an extra
// alpha sample after each pixel when alpha is given.
std::vector<uint16_t> Samples(const cv::Mat& m, const cv::Mat& alpha = {}) {
  std::vector<uint16_t> s;
  for (int y = 0; y < m.rows; ++y) {
    for (int x = 0; x < m.cols; ++x) {
      s.push_back(m.depth() == CV_16U ? m.at<uint16_t>(y, x) : m.at<uint8_t>(y, x));
      if (!alpha.empty()) s.push_back(alpha.depth() == CV_16U ? alpha.at<uint16_t>(y, x) : alpha.at<uint8_t>(y, x));
    }
  }
  return s;
}

// The pixels that a palette and its indices show, in OpenCV's B, G, R order.
cv::Mat Lookup(const std::vector<uint8_t>& palette, const cv::Mat& indices) {
  cv::Mat m(indices.size(), CV_8UC3);
  for (int y = 0; y < m.rows; ++y) {
    for (int x = 0; x < m.cols; ++x) {
      const size_t i = indices.at<uint8_t>(y, x) * 3u;
      m.at<cv::Vec3b>(y, x) = cv::Vec3b(palette[i + 2], palette[i + 1], palette[i]);
    }
  }
  return m;
}

// Small images of each stored layout, with the pixels that they hold.
struct Fixtures {
  cv::Mat grey = Noise(kH, kW, CV_8UC1, 0, 256, 1);
  cv::Mat alpha = Noise(kH, kW, CV_8UC1, 0, 256, 2);
  cv::Mat grey16 = Noise(kH, kW, CV_16UC1, 0, 65536, 3);
  cv::Mat alpha16 = Noise(kH, kW, CV_16UC1, 0, 65536, 4);
  std::vector<uint8_t> colours;    // 16 entries of R, G, B
  std::vector<uint8_t> greys;      // 256 entries, entry v = (v, v, v)
  cv::Mat indices = Noise(kH, kW, CV_8UC1, 0, 16, 5);
  cv::Mat colour;                  // what the colour palette shows

  Fixtures() {
    cv::Mat c = Noise(1, 48, CV_8UC1, 0, 256, 6);
    colours.assign(c.begin<uint8_t>(), c.end<uint8_t>());
    for (int v = 0; v < 256; ++v) greys.insert(greys.end(), 3, static_cast<uint8_t>(v));
    colour = Lookup(colours, indices);
  }

  std::string GreyAlpha8() const { return Png(kW, kH, 8, image_fixtures::kGreyAlpha, Samples(grey, alpha)); }
  std::string GreyAlpha16() const { return Png(kW, kH, 16, image_fixtures::kGreyAlpha, Samples(grey16, alpha16)); }
  std::string ColourPalettePng() const { return Png(kW, kH, 8, image_fixtures::kPalette, Samples(indices), colours); }
  std::string GreyPalettePng() const { return Png(kW, kH, 8, image_fixtures::kPalette, Samples(grey), greys); }
  std::string ColourPaletteBmp() const {
    return PaletteBmp(kW, kH, colours, std::vector<uint8_t>(indices.begin<uint8_t>(), indices.end<uint8_t>()));
  }
  std::string GreyPaletteBmp() const {
    return PaletteBmp(kW, kH, greys, std::vector<uint8_t>(grey.begin<uint8_t>(), grey.end<uint8_t>()));
  }
  // Turned a quarter clockwise for display; stored 12 wide and 10 high.
  std::string RotatedJpeg() const { return WithExifOrientation(Encoded(colour, ".jpg"), 6); }
};

std::vector<uchar> Bytes(const std::string& s) { return std::vector<uchar>(s.begin(), s.end()); }

TEST(StoredLayout, EachFileLoadsWithItsStoredChannelsDepthAndOrientation) {
  const Fixtures f;
  cv::Mat grey_as_colour;
  cv::cvtColor(f.grey, grey_as_colour, cv::COLOR_GRAY2BGR);
  // The JPEG's pixels as its decoder gives them without the tag.
  const cv::Mat jpeg_pixels = cv::imdecode(Bytes(Encoded(f.colour, ".jpg")), cv::IMREAD_COLOR);
  const struct {
    const char* name;
    std::string bytes;
    int type;
    cv::Mat pixels;
  } cases[] = {
      {"grey+alpha.png", f.GreyAlpha8(), CV_8UC1, f.grey},
      {"grey+alpha16.png", f.GreyAlpha16(), CV_16UC1, f.grey16},
      {"palette.png", f.ColourPalettePng(), CV_8UC3, f.colour},
      // The colour type says palette, which is colour, whatever the entries.
      {"grey-palette.png", f.GreyPalettePng(), CV_8UC3, grey_as_colour},
      {"palette.bmp", f.ColourPaletteBmp(), CV_8UC3, f.colour},
      // A BMP stores grey as a palette of greys.
      {"grey-palette.bmp", f.GreyPaletteBmp(), CV_8UC1, f.grey},
      {"rotated.jpg", f.RotatedJpeg(), CV_8UC3, jpeg_pixels},
  };
  TempDir dir;
  for (const auto& c : cases) {
    WriteFile(dir.File(c.name), c.bytes);
    const cv::Mat loaded = LoadImageFile(dir.File(c.name));
    ASSERT_FALSE(loaded.empty()) << c.name;
    EXPECT_EQ(loaded.type(), c.type) << c.name;
    EXPECT_EQ(loaded.size(), cv::Size(kW, kH)) << c.name;
    if (loaded.type() == c.pixels.type() && loaded.size() == c.pixels.size()) {
      EXPECT_EQ(cv::norm(loaded, c.pixels, cv::NORM_INF), 0.0) << c.name;
    }
    // The in-memory entry decodes the same.
    const cv::Mat decoded =
        imagefinder::DecodeImage(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size());
    EXPECT_EQ(decoded.type(), loaded.type()) << c.name;
    EXPECT_EQ(decoded.size(), loaded.size()) << c.name;
  }
  // The fixture carries its tag: a decoder that applies it turns the image.
  EXPECT_EQ(cv::imdecode(Bytes(f.RotatedJpeg()), cv::IMREAD_COLOR).size(), cv::Size(kH, kW));
}

// The lines that the finder gives for such templates, against screens that
// hold their pixels at (50, 33) in quiet noise.
TEST(StoredLayout, ResultLinesFollowTheStoredLayout) {
  const Fixtures f;
  TempDir dir;
  cv::Mat grey_screen = Noise(60, 80, CV_8UC1, 100, 140, 7);
  f.grey.copyTo(grey_screen(cv::Rect(50, 33, kW, kH)));
  cv::Mat grey_as_colour_screen;
  cv::cvtColor(grey_screen, grey_as_colour_screen, cv::COLOR_GRAY2BGR);
  cv::Mat colour_screen = Noise(60, 80, CV_8UC3, 100, 140, 8);
  f.colour.copyTo(colour_screen(cv::Rect(50, 33, kW, kH)));
  // The JPEG's own pixels, for an exact match.
  cv::Mat jpeg_screen = colour_screen.clone();
  cv::imdecode(Bytes(Encoded(f.colour, ".jpg")), cv::IMREAD_COLOR).copyTo(jpeg_screen(cv::Rect(50, 33, kW, kH)));
  const cv::Mat deep_screen = Noise(60, 80, CV_16UC1, 0, 65536, 9);

  WriteFile(dir.File("grey.png"), Encoded(grey_screen, ".png"));
  WriteFile(dir.File("grey-as-colour.png"), Encoded(grey_as_colour_screen, ".png"));
  WriteFile(dir.File("colour.png"), Encoded(colour_screen, ".png"));
  WriteFile(dir.File("jpeg.png"), Encoded(jpeg_screen, ".png"));
  WriteFile(dir.File("deep.png"), Encoded(deep_screen, ".png"));
  WriteFile(dir.File("t-grey+alpha.png"), f.GreyAlpha8());
  WriteFile(dir.File("t-grey+alpha16.png"), f.GreyAlpha16());
  WriteFile(dir.File("t-palette.png"), f.ColourPalettePng());
  WriteFile(dir.File("t-grey-palette.png"), f.GreyPalettePng());
  WriteFile(dir.File("t-palette.bmp"), f.ColourPaletteBmp());
  WriteFile(dir.File("t-rotated.jpg"), f.RotatedJpeg());

  const std::string found = "20,50,33,12,10,true";
  const std::string failed = "-1,0,0,0,0,false";
  const struct {
    const char* templ;
    const char* screen;
    std::string line;
  } cases[] = {
      {"t-grey+alpha.png", "grey.png", found},
      {"t-grey+alpha.png", "colour.png", failed},  // one channel against three
      {"t-grey+alpha16.png", "grey.png", failed},  // 16 bits against 8
      {"t-grey+alpha16.png", "deep.png", failed},  // matching takes no 16-bit samples
      {"t-palette.png", "colour.png", found},
      {"t-palette.png", "grey.png", failed},
      {"t-grey-palette.png", "grey-as-colour.png", found},
      {"t-grey-palette.png", "grey.png", failed},
      {"t-palette.bmp", "colour.png", found},
      {"t-rotated.jpg", "jpeg.png", found},  // 12 by 10 as stored, not 10 by 12
  };
  for (const auto& c : cases) {
    imagefinder::MatchOutputs out;
    const int32_t score = imagefinder::ImgSearch(dir.File(c.templ), dir.File(c.screen), 1, 0, out);
    EXPECT_EQ(imagefinder::ResultLine(score, out), c.line) << c.templ << " in " << c.screen;
  }
}

}  // namespace
