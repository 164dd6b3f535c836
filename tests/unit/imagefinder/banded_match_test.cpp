// Banded matching against one cv::matchTemplate call: the score maps must be
// the same byte for byte, under every method, around the tile sizes of
// OpenCV's DFT correlation; and the cases that cannot be split must be matched
// in one pass.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "imagefinder/banded_match.h"

using imagefinder::MapShare;
using imagefinder::MatchTemplateBanded;
using imagefinder::ShareScoreMap;

namespace {

// Noise with a flat block (whose windows have no variance, the corner case
// of the normalisation) and the template planted low in the image, where
// the last band is.
cv::Mat SearchImage(int rows, int cols, int type, const cv::Mat& templ, uint64_t seed) {
  cv::Mat image(rows, cols, type);
  cv::RNG rng(seed);
  const bool deep = CV_MAT_DEPTH(type) == CV_16U;
  const bool real = CV_MAT_DEPTH(type) == CV_32F;
  rng.fill(image, cv::RNG::UNIFORM, 0, deep ? 65536 : real ? 1 : 256);
  const cv::Rect flat(0, rows / 3, cols / 2 + 1, rows / 4 + 1);
  image(flat).setTo(cv::Scalar::all(real ? 0.5 : 77));
  templ.copyTo(image(cv::Rect(cols - templ.cols, rows - templ.rows, templ.cols, templ.rows)));
  return image;
}

cv::Mat Template(int rows, int cols, int type, uint64_t seed) {
  cv::Mat templ(rows, cols, type);
  const bool deep = CV_MAT_DEPTH(type) == CV_16U;
  const bool real = CV_MAT_DEPTH(type) == CV_32F;
  cv::RNG(seed).fill(templ, cv::RNG::UNIFORM, 0, deep ? 65536 : real ? 1 : 256);
  return templ;
}

bool SameBytes(const cv::Mat& a, const cv::Mat& b) {
  if (a.size() != b.size() || a.type() != b.type()) return false;
  const size_t row_bytes = a.cols * a.elemSize();
  for (int y = 0; y < a.rows; ++y) {
    if (std::memcmp(a.ptr(y), b.ptr(y), row_bytes) != 0) return false;
  }
  return true;
}

constexpr int kMethods[] = {cv::TM_SQDIFF_NORMED, cv::TM_CCORR_NORMED, cv::TM_CCOEFF};

// Tile sizes of the correlation for the template sizes used below: 256 rows
// for a template of 1 row, 255 for 2, 233 for 24; 225 columns for a template
// of 32 columns; narrower templates in the narrow images below leave one
// tile column.
struct Case {
  const char* what;
  int map_rows;   // the search image is this plus the template height less 1
  int image_cols;
  int templ_rows;
  int templ_cols;
  int type;
  int threads;
  int shares;     // how many threads must share the map (1: one pass)
};

const Case kCases[] = {
    // Around one and two tiles of 233 rows (template 24 high).
    {"below one tile", 232, 48, 24, 16, CV_8UC3, 4, 1},
    {"one tile", 233, 48, 24, 16, CV_8UC3, 4, 1},
    {"one tile and a row", 234, 48, 24, 16, CV_8UC3, 4, 1},
    {"below two tiles", 465, 48, 24, 16, CV_8UC3, 4, 1},
    {"two tiles", 466, 48, 24, 16, CV_8UC3, 4, 2},
    {"two tiles and a row", 467, 48, 24, 16, CV_8UC3, 4, 2},
    {"two tiles, grey", 466, 48, 24, 16, CV_8UC1, 4, 2},
    {"below three tiles, grey", 698, 48, 24, 16, CV_8UC1, 4, 2},
    {"three tiles", 699, 48, 24, 16, CV_8UC3, 4, 3},
    {"three tiles and a row, grey", 700, 48, 24, 16, CV_8UC1, 4, 3},
    {"five tiles and a part on two threads", 5 * 233 + 100, 40, 24, 16, CV_8UC3, 2, 2},
    {"five tiles and a part on three threads", 5 * 233 + 100, 40, 24, 16, CV_8UC1, 3, 3},
    {"seven tiles and a part on as many threads", 7 * 233 + 50, 33, 24, 16, CV_8UC1, 8, 7},
    // Templates of one and two rows (tiles of 256 and 255 rows).
    {"one-row template, below two tiles", 511, 40, 1, 9, CV_8UC3, 4, 1},
    {"one-row template, two tiles", 512, 40, 1, 9, CV_8UC3, 4, 2},
    {"one-row template, two tiles and a row", 513, 40, 1, 9, CV_8UC1, 4, 2},
    {"two-row template, below two tiles", 509, 40, 2, 7, CV_8UC1, 4, 1},
    {"two-row template, two tiles", 510, 40, 2, 7, CV_8UC3, 4, 2},
    {"two-row template, two tiles and a row", 511, 40, 2, 7, CV_8UC3, 4, 2},
    // A template as high as the image leaves a map of one row.
    {"template as high as the image", 1, 300, 40, 20, CV_8UC3, 4, 1},
    // Narrow and tall: a map one column wide; and a template as wide as it.
    {"map one column wide", 3 * 233 + 17, 16, 24, 16, CV_8UC3, 4, 3},
    {"tall grey column", 4 * 256 + 3, 5, 1, 5, CV_8UC1, 4, 4},
    {"wide template", 2 * 233, 300, 24, 290, CV_8UC3, 4, 2},
    // Several tile columns as well as rows.
    {"tiles both ways, a cell each", 2 * 233 + 31, 700, 24, 32, CV_8UC3, 4, 4},
    {"tiles both ways, three threads", 2 * 233 + 31, 700, 24, 32, CV_8UC1, 3, 3},
    {"one tile row, three tile columns", 240, 3 * 225 + 10 + 31, 24, 32, CV_8UC3, 4, 3},
    {"a screen's width, bands cut at tile columns", 2 * 233 + 34, 1920, 24, 32, CV_8UC1, 2, 2},
    // Float images: their sums round differently on a band; one pass.
    {"float images", 2 * 233 + 5, 48, 24, 16, CV_32FC1, 4, 1},
    // On as many threads as the machine has.
    {"every core", 4 * 233 + 60, 48, 24, 16, CV_8UC3, 0, 0},
};

TEST(MatchTemplateBanded, GivesTheOnePassMapByteForByte) {
  uint64_t seed = 1;
  for (const Case& c : kCases) {
    const cv::Mat templ = Template(c.templ_rows, c.templ_cols, c.type, seed++);
    const cv::Mat image = SearchImage(c.map_rows + c.templ_rows - 1, c.image_cols, c.type, templ, seed++);
    const std::vector<MapShare> shares = ShareScoreMap(image.size(), templ.size(), c.type, kMethods[0], c.threads);
    ASSERT_FALSE(shares.empty()) << c.what;
    if (c.shares > 0) {
      EXPECT_EQ(shares.size(), static_cast<size_t>(c.shares)) << c.what;
    }
    for (const int method : kMethods) {
      cv::Mat one_pass;
      cv::matchTemplate(image, templ, one_pass, method);
      cv::Mat banded(3, 3, CV_8UC1, cv::Scalar(1));  // the wrong size and type, to be replaced
      MatchTemplateBanded(image, templ, banded, method, c.threads);
      EXPECT_TRUE(SameBytes(banded, one_pass)) << c.what << ", method " << method;
    }
  }
}

TEST(MatchTemplateBanded, EveryOpenCvMethodAndAConstantTemplate) {
  // The unnormalised methods, and the constant template, for which the
  // normed correlation coefficient fills the map with ones.
  const cv::Mat noisy = Template(24, 16, CV_8UC3, 40);
  const cv::Mat constant(24, 16, CV_8UC3, cv::Scalar(9, 99, 199));
  for (const cv::Mat& templ : {noisy, constant}) {
    const cv::Mat image = SearchImage(3 * 233 + 40 + 23, 64, CV_8UC3, templ, 41);
    for (int method = cv::TM_SQDIFF; method <= cv::TM_CCOEFF_NORMED; ++method) {
      cv::Mat one_pass, banded;
      cv::matchTemplate(image, templ, one_pass, method);
      MatchTemplateBanded(image, templ, banded, method, 3);
      EXPECT_TRUE(SameBytes(banded, one_pass)) << "method " << method;
    }
  }
}

TEST(MatchTemplateBanded, OpenCvsOwnThreadCountDoesNotEnter) {
  // OpenCV may run parallel loops of its own; the maps must not depend on
  // how many threads it has.
  const cv::Mat templ = Template(24, 32, CV_8UC3, 45);
  const cv::Mat image = SearchImage(2 * 233 + 60 + 23, 800, CV_8UC3, templ, 46);
  const int threads = cv::getNumThreads();
  cv::setNumThreads(1);
  cv::Mat one_pass;
  cv::matchTemplate(image, templ, one_pass, cv::TM_CCORR_NORMED);
  cv::setNumThreads(std::max(threads, 4));
  cv::Mat banded;
  MatchTemplateBanded(image, templ, banded, cv::TM_CCORR_NORMED, 3);
  cv::setNumThreads(threads);
  EXPECT_TRUE(SameBytes(banded, one_pass));
}

TEST(MatchTemplateBanded, WritesIntoTheCallersMapAndAView) {
  const cv::Mat templ = Template(24, 16, CV_8UC1, 50);
  const cv::Mat image = SearchImage(3 * 233 + 23, 48, CV_8UC1, templ, 51);
  cv::Mat one_pass;
  cv::matchTemplate(image, templ, one_pass, cv::TM_CCORR_NORMED);

  // A search image that is itself a view into a larger one.
  cv::Mat larger(image.rows + 20, image.cols + 30, CV_8UC1, cv::Scalar(255));
  image.copyTo(larger(cv::Rect(30, 10, image.cols, image.rows)));
  cv::Mat scores(one_pass.size(), CV_32F);
  const uchar* const before = scores.data;
  MatchTemplateBanded(larger(cv::Rect(30, 10, image.cols, image.rows)), templ, scores, cv::TM_CCORR_NORMED, 3);
  EXPECT_EQ(scores.data, before);
  EXPECT_TRUE(SameBytes(scores, one_pass));
}

TEST(MatchTemplateBanded, SearchesAtOnceShareTheWorkers) {
  // Searches started together from several threads (the viewer's and a
  // caller's) take their pieces from the one queue of the same workers;
  // each must still get its own map.
  const cv::Mat templ = Template(24, 32, CV_8UC3, 70);
  const cv::Mat image = SearchImage(3 * 233 + 40 + 23, 700, CV_8UC3, templ, 71);
  std::vector<cv::Mat> one_pass(3);
  for (int m = 0; m < 3; ++m) cv::matchTemplate(image, templ, one_pass[m], kMethods[m]);
  std::vector<std::thread> callers;
  std::vector<int> same(6, 0);
  for (int t = 0; t < 6; ++t) {
    callers.emplace_back([&, t] {
      for (int round = 0; round < 3; ++round) {
        cv::Mat banded;
        MatchTemplateBanded(image, templ, banded, kMethods[t % 3], 2 + t);
        same[t] += SameBytes(banded, one_pass[t % 3]) ? 1 : 0;
      }
    });
  }
  for (std::thread& c : callers) c.join();
  for (int t = 0; t < 6; ++t) EXPECT_EQ(same[t], 3) << "caller " << t;
}

TEST(MatchTemplateBanded, RaisesWhatOnePassRaises) {
  // matchTemplate refuses 16-bit images, differing types and a template
  // larger one way only; the banded call must refuse them alike.
  const struct {
    const char* what;
    cv::Mat image;
    cv::Mat templ;
  } cases[] = {
      {"16-bit images", cv::Mat(2 * 233 + 23, 40, CV_16UC3, cv::Scalar::all(1000)),
       Template(24, 16, CV_16UC3, 60)},
      {"16-bit grey images", cv::Mat(2 * 233 + 23, 40, CV_16UC1, cv::Scalar::all(1000)),
       Template(24, 16, CV_16UC1, 61)},
      {"grey template, colour image", cv::Mat(2 * 233 + 23, 40, CV_8UC3, cv::Scalar::all(10)),
       Template(24, 16, CV_8UC1, 62)},
      {"template wider only", cv::Mat(2 * 233 + 23, 40, CV_8UC3, cv::Scalar::all(10)),
       Template(24, 41, CV_8UC3, 63)},
  };
  for (const auto& c : cases) {
    for (const int method : kMethods) {
      cv::Mat scores;
      EXPECT_THROW(cv::matchTemplate(c.image, c.templ, scores, method), cv::Exception) << c.what;
      EXPECT_THROW(MatchTemplateBanded(c.image, c.templ, scores, method, 4), cv::Exception) << c.what;
    }
  }
}

TEST(ShareScoreMap, CutsOnTheTileGridAndFallsBackToOnePass) {
  // A 1920 by 1080 screen and a 32 by 24 template: a map of 1889 by 1057
  // cells in tiles of 225 by 233, eight columns and four rows of them, with
  // partial tiles of 89 columns and 125 rows that stay with their
  // neighbours.
  const cv::Size screen(1920, 1080);
  const cv::Size button(32, 24);
  const cv::Rect whole(0, 0, 1889, 1057);
  const struct {
    const char* what;
    cv::Size image;
    cv::Size templ;
    int type;
    int method;
    int threads;
    std::vector<MapShare> shares;
  } cases[] = {
      {"two threads: two tile rows each, the third cut at a tile column", screen, button, CV_8UC3,
       cv::TM_CCORR_NORMED, 2,
       {{{0, 0, 1889, 233}, {0, 233, 1889, 233}, {0, 466, 675, 233}},
        {{675, 466, 1214, 233}, {0, 699, 1889, 358}}}},
      {"four threads", screen, button, CV_8UC1, cv::TM_SQDIFF_NORMED, 4,
       {{{0, 0, 1889, 233}, {0, 233, 450, 233}},
        {{450, 233, 1439, 233}, {0, 466, 675, 233}},
        {{675, 466, 1214, 233}, {0, 699, 675, 358}},
        {{675, 699, 1214, 358}}}},
      {"four threads, four whole tile rows: a band each", {1920, 955}, button, CV_8UC1, cv::TM_SQDIFF_NORMED, 4,
       {{{0, 0, 1889, 233}}, {{0, 233, 1889, 233}}, {{0, 466, 1889, 233}}, {{0, 699, 1889, 233}}}},
      {"one thread", screen, button, CV_8UC3, cv::TM_CCORR_NORMED, 1, {{whole}}},
      {"float images", screen, button, CV_32FC3, cv::TM_CCORR_NORMED, 4, {{whole}}},
      {"16-bit images", screen, button, CV_16UC3, cv::TM_CCORR_NORMED, 4, {{whole}}},
      {"no such method", screen, button, CV_8UC3, 6, 4, {{whole}}},
      {"a map of one tile", {256, 256}, button, CV_8UC3, cv::TM_CCORR_NORMED, 4, {{{0, 0, 225, 233}}}},
      // Sums of squares of 8-bit values stay exact up to 2^53 / 255^2
      // (about 1.4e11) pixels; beyond, one pass.
      {"sums no longer exact", {400000, 400000}, button, CV_8UC1, cv::TM_CCORR_NORMED, 2,
       {{{0, 0, 399969, 399977}}}},
      {"template larger than the image", {100, 100}, {32, 124}, CV_8UC1, cv::TM_CCORR_NORMED, 2, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShareScoreMap(c.image, c.templ, c.type, c.method, c.threads), c.shares) << c.what;
  }
  // Just below the limit of exact sums the map is still shared.
  EXPECT_EQ(ShareScoreMap({300000, 300000}, button, CV_8UC1, cv::TM_CCORR_NORMED, 2).size(), 2u);
  // As many threads as cells at most.
  EXPECT_EQ(ShareScoreMap(screen, button, CV_8UC3, cv::TM_CCORR_NORMED, 64).size(), 32u);
}

}  // namespace
