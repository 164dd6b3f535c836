// Loading and matching real image files, generated small for each test.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "tests/unit/image_noise.h"
#include "imagefinder/finder_io.h"
#include "imagefinder/image_file.h"
#include "imagefinder/matching.h"
#include "tests/unit/test_support.h"

using imagefinder::ImgSearch;
using imagefinder::LoadImageFile;
using imagefinder::MatchOutputs;
using testing_support::TempDir;
using testing_support::WriteFile;

using testing_support::Noise;

namespace {

// The encoder is chosen by ext alone and the path's own ending is not consulted, so a name such as
// "screen.bmp" needs ".bmp" passed as well.
void WriteImage(const std::string& path, const cv::Mat& image, const std::string& ext = ".png") {
  std::vector<uchar> bytes;
  // A failed ASSERT leaves only this helper. The test is marked as failed, but the caller carries
  // on without the file.
  ASSERT_TRUE(cv::imencode(ext, image, bytes));
  WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

struct Result {
  int32_t score;
  MatchOutputs out;
};

Result Search(const std::string& templ, const std::string& image, int32_t method, int32_t t) {
  Result r{0, {}};
  // Values that a routine which forgets to set its outputs would leave.
  r.out.MatchX = r.out.MatchY = r.out.TemplateWidth = r.out.TemplateHeight = 7;
  // Found starts as false, which is also what a failed load reports, so it is the sevens above
  // that expose outputs left untouched: they would print as 7,7,7,7 where zeros are expected.
  r.out.Found = false;
  r.score = ImgSearch(templ, image, method, t, r.out);
  return r;
}

// Compares the whole line at once: score -1, position and template size all zero, and not found.
void ExpectFailedLoad(const Result& r, const std::string& what) {
  EXPECT_EQ(imagefinder::ResultLine(r.score, r.out), "-1,0,0,0,0,false") << what;
}

// A search image of quiet noise with one loud patch in it: the patch is the
// template, and no other placement comes close under any method.
class Scene : public ::testing::Test {
 protected:
  void SetUp() override {
    cv::Mat image = Noise(120, 160, CV_8UC3, 100, 140, 1);
    patch_ = Noise(16, 24, CV_8UC3, 0, 256, 2);
    // The rectangle is a view onto the pixels of image, so the copy lands in place. This needs the
    // view and the patch to agree in size and type; otherwise copyTo would allocate a new buffer
    // for the temporary and leave image unchanged. The patch covers columns 37 to 60 and rows 21
    // to 36.
    patch_.copyTo(image(cv::Rect(kX, kY, patch_.cols, patch_.rows)));
    image_ = image;
    WriteImage(dir_.File("screen.png"), image_);
    WriteImage(dir_.File("button.png"), patch_);
  }
  static constexpr int kX = 37;
  static constexpr int kY = 21;
  TempDir dir_;
  cv::Mat image_;
  cv::Mat patch_;
};

TEST_F(Scene, EachMethodFindsTheExactPlacement) {
  // An exact copy has a squared difference of 0, giving 20 - 0 = 20, and a correlation of 1.0,
  // giving 100 - 80 = 20. Method 3 reports 0 when it finds a place. The numbers 0, 4 and -1 behave
  // as method 2.
  const struct {
    int32_t method;
    int32_t score;
  } cases[] = {{1, 20}, {2, 20}, {3, 0}, {0, 20}, {4, 20}, {-1, 20}};
  for (const auto& c : cases) {
    const auto r = Search(dir_.File("button.png"), dir_.File("screen.png"), c.method, 0);
    EXPECT_EQ(imagefinder::ResultLine(r.score, r.out),
              std::to_string(c.score) + ",37,21,24,16,true")
        << "method " << c.method;
  }
}

TEST_F(Scene, AnAbsentTemplateIsNotFound) {
  // Black with one bright dot: nothing in the scene looks like it.
  cv::Mat dot(16, 24, CV_8UC3, cv::Scalar::all(0));
  // The dot also keeps the template's norm above zero; the normalised formulas divide by that
  // norm, and an entirely black template would make it zero.
  dot(cv::Rect(11, 7, 2, 2)).setTo(cv::Scalar::all(255));
  WriteImage(dir_.File("dot.png"), dot);
  // Method 3 is left out because it applies no threshold and would report a place even for this
  // template.
  for (int32_t method : {1, 2}) {
    const auto r = Search(dir_.File("dot.png"), dir_.File("screen.png"), method, 0);
    EXPECT_FALSE(r.out.Found) << "method " << method;
    EXPECT_LT(r.score, 0) << "method " << method;
    // A search that ran but found nothing still reports the template's size, unlike a failed load,
    // which reports zeros.
    EXPECT_EQ(r.out.TemplateWidth, 24);
    EXPECT_EQ(r.out.TemplateHeight, 16);
  }
}

TEST_F(Scene, TheOffsetMovesTheVerdict) {
  // A worn copy of the patch: found at the base line, but not when the
  // offset asks for one point more than its score.
  cv::Mat worn = patch_.clone();
  cv::Mat scratches = Noise(16, 24, CV_8UC3, 0, 90, 3);
  // The subtraction stops at 0 instead of wrapping round, so the wear can only darken a pixel, by
  // at most 89.
  cv::subtract(worn, scratches, worn);
  WriteImage(dir_.File("worn.png"), worn);
  for (int32_t method : {1, 2}) {
    const auto base = Search(dir_.File("worn.png"), dir_.File("screen.png"), method, 0);
    // These are ASSERTs because the searches below use base.score as their offset. A score
    // strictly between 0 and 20 means the copy is neither exact nor right at the line.
    ASSERT_TRUE(base.out.Found) << "method " << method;
    ASSERT_GT(base.score, 0) << "method " << method;
    ASSERT_LT(base.score, 20) << "method " << method;
    EXPECT_EQ(base.out.MatchX, kX);
    EXPECT_EQ(base.out.MatchY, kY);
    // The offset changes the verdict but not the score, and reaching it is enough: a copy that
    // scores 12 is found at T 12 and missed at T 13, with 12 reported both times.
    const auto at = Search(dir_.File("worn.png"), dir_.File("screen.png"), method, base.score);
    EXPECT_TRUE(at.out.Found);
    EXPECT_EQ(at.score, base.score);
    const auto past = Search(dir_.File("worn.png"), dir_.File("screen.png"), method, base.score + 1);
    EXPECT_FALSE(past.out.Found);
    EXPECT_EQ(past.score, base.score);
    // The best position is reported even when the verdict is not found.
    EXPECT_EQ(past.out.MatchX, kX);
  }
}

TEST_F(Scene, ImagesThatCannotBeLoadedOrMatchedGiveTheFailedLoadResult) {
  WriteFile(dir_.File("corrupt.png"), testing_support::PatternBytes(600));
  std::string truncated = testing_support::ReadFile(dir_.File("button.png"));
  // Half of a good PNG keeps its signature and header, so it is recognised as a PNG but runs out
  // of pixel data.
  truncated.resize(truncated.size() / 2);
  WriteFile(dir_.File("truncated.png"), truncated);
  WriteFile(dir_.File("empty.png"), "");
  // Only the width is too large here: 200 columns against 160, while 8 rows fit easily into 120.
  // The next image exceeds the screen both ways.
  WriteImage(dir_.File("wide.png"), Noise(8, 200, CV_8UC3, 0, 256, 4));
  WriteImage(dir_.File("big.png"), Noise(130, 170, CV_8UC3, 0, 256, 5));
  // The same size as the button, so the number of channels is the only thing that can make the
  // pair unusable.
  WriteImage(dir_.File("grey.png"), Noise(16, 24, CV_8UC1, 0, 256, 6));
  // The two deep images agree with each other in type and the template fits, which leaves the
  // 16-bit depth as the sole reason for refusal.
  WriteImage(dir_.File("deep-screen.png"), Noise(120, 160, CV_16UC3, 0, 65536, 7));
  WriteImage(dir_.File("deep-button.png"), Noise(16, 24, CV_16UC3, 0, 65536, 8));

  const std::string screen = dir_.File("screen.png");
  const struct {
    const char* what;
    std::string templ;
    std::string image;
  } cases[] = {
      {"missing template", dir_.File("missing.png"), screen},
      {"missing image", dir_.File("button.png"), dir_.File("missing.png")},
      {"empty template path", "", screen},
      {"empty image path", dir_.File("button.png"), ""},
      {"a folder", dir_.Folder(), screen},
      {"corrupt template", dir_.File("corrupt.png"), screen},
      {"truncated template", dir_.File("truncated.png"), screen},
      {"empty file", dir_.File("empty.png"), screen},
      {"template wider than the image", dir_.File("wide.png"), screen},
      {"template larger both ways", dir_.File("big.png"), screen},
      {"grey template, colour image", dir_.File("grey.png"), screen},
      {"16-bit images", dir_.File("deep-button.png"), dir_.File("deep-screen.png")},
      {"16-bit template, 8-bit image", dir_.File("deep-button.png"), screen},
  };
  for (const auto& c : cases) {
    // Method 3 takes part because it has no threshold: its failure shows that the refusal does not
    // depend on a score.
    for (int32_t method : {1, 2, 3}) ExpectFailedLoad(Search(c.templ, c.image, method, 0), c.what);
  }
}

TEST(ImageFile, LoadsEachFormatInItsOwnDepthAndColourLayout) {
  TempDir dir;
  const struct {
    const char* name;
    const char* ext;
    cv::Mat image;
    // The type expected after loading. It differs from the written type only for alpha.png, whose
    // fourth channel is dropped.
    int type;
  } cases[] = {
      {"colour.bmp", ".bmp", Noise(9, 13, CV_8UC3, 0, 256, 1), CV_8UC3},
      {"grey.bmp", ".bmp", Noise(9, 13, CV_8UC1, 0, 256, 2), CV_8UC1},
      {"colour.png", ".png", Noise(9, 13, CV_8UC3, 0, 256, 3), CV_8UC3},
      {"grey.png", ".png", Noise(9, 13, CV_8UC1, 0, 256, 4), CV_8UC1},
      {"alpha.png", ".png", Noise(9, 13, CV_8UC4, 0, 256, 5), CV_8UC3},
      {"deep.png", ".png", Noise(9, 13, CV_16UC3, 0, 65536, 6), CV_16UC3},
      {"deep-grey.png", ".png", Noise(9, 13, CV_16UC1, 0, 65536, 7), CV_16UC1},
      {"colour.jpg", ".jpg", Noise(9, 13, CV_8UC3, 0, 256, 8), CV_8UC3},
      {"grey.jpg", ".jpg", Noise(9, 13, CV_8UC1, 0, 256, 9), CV_8UC1},
  };
  for (const auto& c : cases) {
    // With 13 columns a BMP row needs padding: 39 bytes of colour become 40, and 13 bytes of grey
    // become 16.
    WriteImage(dir.File(c.name), c.image, c.ext);
    const cv::Mat loaded = LoadImageFile(dir.File(c.name));
    EXPECT_EQ(loaded.type(), c.type) << c.name;
    // Pixel values are not compared here because JPEG does not preserve them.
    EXPECT_EQ(loaded.size(), c.image.size()) << c.name;
  }
  // The lossless formats keep every value.
  const cv::Mat deep = Noise(9, 13, CV_16UC3, 0, 65536, 6);
  // NORM_INF is the largest difference in any channel of any pixel, so 0.0 means the images are
  // identical. The seeds 6 and 1 repeat those in the table's deep.png and colour.bmp rows and must
  // change together with them.
  EXPECT_EQ(cv::norm(LoadImageFile(dir.File("deep.png")), deep, cv::NORM_INF), 0.0);
  EXPECT_EQ(cv::norm(LoadImageFile(dir.File("colour.bmp")), Noise(9, 13, CV_8UC3, 0, 256, 1), cv::NORM_INF), 0.0);
}

TEST(ImgSearch, WorksWithJapanesePathsAndGreyImages) {
  TempDir dir;
  cv::Mat image = Noise(60, 80, CV_8UC1, 100, 140, 11);
  const cv::Mat patch = Noise(10, 12, CV_8UC1, 0, 256, 12);
  // Rect takes x, y, width, height, whereas Noise takes rows before columns, hence 12, 10 here for
  // a patch made with 10, 12.
  patch.copyTo(image(cv::Rect(50, 33, 12, 10)));
  WriteImage(dir.File("画面キャプチャ.bmp"), image, ".bmp");
  WriteImage(dir.File("ボタン ①.png"), patch);
  MatchOutputs out;
  const int32_t score = ImgSearch(dir.File("ボタン ①.png"), dir.File("画面キャプチャ.bmp"), 1, 0, out);
  EXPECT_EQ(imagefinder::ResultLine(score, out), "20,50,33,12,10,true");
}

}  // namespace
