// The match viewer's local difference: where the best placement and the
// template differ strongly in one compact region (another letter, another
// icon, a part missing), unmoved by noise, antialiasing, font smoothing, a
// shift by one pixel and a slight change of brightness or colour; on drawn
// buttons and on screens of real programs.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "imagefinder/image_file.h"
#include "imagefinder/matching.h"
#include "viewer/search.h"
#include "viewer/advice.h"
#include "viewer/input.h"
#include "viewer/words.h"
#include "tests/unit/viewer/scene_support.h"

using namespace imagefinder;
using namespace imagefinder::viewer;
using scene_support::Noise;
using scene_support::RealScreen;

namespace {

// A button drawn as a dialog draws it: a light face, a dark frame, an icon
// on the left (unless none) and a label; text drawn at 3× and shrunk, so
// that its edges are smoothed as a screen's font smoothing does.
enum class Smoothing { None, Grey, Subpixel };
enum class Mark { Circle, Square, None };
struct Look {
  std::string Label = "Apply";
  Mark Icon = Mark::Circle;
  Smoothing Text = Smoothing::Grey;
  int TextShift = 0;
};
constexpr int kW = 100, kH = 28;

cv::Mat Button(const Look& look) {
  constexpr int k = 3;
  cv::Mat big(kH * k, kW * k, CV_8UC3, cv::Scalar(225, 225, 225));
  const cv::Point at{(34 + look.TextShift) * k, 19 * k};
  cv::putText(big, look.Label, at, cv::FONT_HERSHEY_SIMPLEX, 0.55 * k, cv::Scalar(0, 0, 0), 2 * k,
              look.Text == Smoothing::None ? cv::LINE_8 : cv::LINE_AA);
  cv::Mat b;
  switch (look.Text) {
    case Smoothing::None: cv::resize(big, b, {kW, kH}, 0, 0, cv::INTER_NEAREST); break;
    case Smoothing::Grey: cv::resize(big, b, {kW, kH}, 0, 0, cv::INTER_AREA); break;
    case Smoothing::Subpixel: {
      // Each colour from its own third of the pixel, as subpixel smoothing
      // draws text on a striped panel.
      cv::Mat grey;
      cv::cvtColor(big, grey, cv::COLOR_BGR2GRAY);
      cv::Mat rows;
      cv::resize(grey, rows, {kW * k, kH}, 0, 0, cv::INTER_AREA);
      b.create(kH, kW, CV_8UC3);
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
          for (int c = 0; c < 3; ++c) b.at<cv::Vec3b>(y, x)[2 - c] = rows.at<uchar>(y, x * k + c);
      break;
    }
  }
  cv::rectangle(b, {0, 0, kW, kH}, cv::Scalar(112, 112, 112), 1);
  if (look.Icon == Mark::Circle) cv::circle(b, {16, 14}, 8, cv::Scalar(40, 40, 200), cv::FILLED, cv::LINE_AA);
  if (look.Icon == Mark::Square) cv::rectangle(b, {9, 7, 15, 15}, cv::Scalar(30, 30, 30), 2);
  return b;
}

// A screen with the button at (40, 30) among other things.
const cv::Point kAt{40, 30};
cv::Mat Screen(const cv::Mat& button) {
  cv::Mat screen(120, 200, CV_8UC3, cv::Scalar(240, 240, 240));
  cv::putText(screen, "Settings", {10, 18}, cv::FONT_HERSHEY_SIMPLEX, 0.45, cv::Scalar(0, 0, 0), 1, cv::LINE_AA);
  button.copyTo(screen(cv::Rect(kAt, button.size())));
  return screen;
}

cv::Mat Changed(const cv::Mat& m, double gain, cv::Scalar offset) {
  cv::Mat out;
  m.convertTo(out, -1, gain);
  out += offset;
  return out;
}

cv::Mat Noisy(const cv::Mat& m, int amount, uint64_t seed) {
  cv::Mat wide;
  m.convertTo(wide, CV_16SC3);
  wide += Noise(m.rows, m.cols, CV_16SC3, -amount, amount + 1, seed);
  cv::Mat out;
  wide.convertTo(out, CV_8UC3);
  return out;
}

cv::Mat Jpeg(const cv::Mat& image, int quality) {
  std::vector<uchar> bytes;
  cv::imencode(".jpg", image, bytes, {cv::IMWRITE_JPEG_QUALITY, quality});
  return cv::imdecode(bytes, cv::IMREAD_COLOR);
}

}  // namespace

TEST(LocalDifference, RenderingChangesAreTheSameAndAnotherGlyphDiffersWhereItIs) {
  const cv::Mat templ = Button({});
  const cv::Rect label{34, 4, 66, 22}, icon{7, 5, 19, 19};
  const struct {
    const char* name;
    cv::Mat button;
    bool differs;
    cv::Rect where;  // where the difference lies, in the template
  } cases[] = {
      {"identical", templ, false, {}},
      {"noise of ±12", Noisy(templ, 12, 3), false, {}},
      {"no antialiasing", Button({.Text = Smoothing::None}), false, {}},
      {"subpixel font smoothing", Button({.Text = Smoothing::Subpixel}), false, {}},
      {"re-compressed at quality 60", Jpeg(templ, 60), false, {}},
      {"the label one pixel to the right", Button({.TextShift = 1}), false, {}},
      {"10 % darker", Changed(templ, 0.9, {}), false, {}},
      {"lighter by 20", Changed(templ, 1.0, cv::Scalar(20, 20, 20)), false, {}},
      {"tinted", Changed(templ, 1.0, cv::Scalar(14, 0, -10)), false, {}},
      {"one letter different", Button({.Label = "Reply"}), true, label},
      {"another icon", Button({.Icon = Mark::Square}), true, icon},
      {"the icon missing", Button({.Icon = Mark::None}), true, icon},
      {"a letter missing", Button({.Label = "Appl"}), true, label},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const cv::Mat screen = Screen(c.button);
    const std::optional<LocalDifference> d = FindLocalDifference(screen, templ, kAt.x, kAt.y);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Differs, c.differs) << d->Samples << " strong samples";
    if (!c.differs) {
      EXPECT_TRUE(d->Region.empty());
      continue;
    }
    // The region lies where the two differ, and is compact.
    EXPECT_EQ(d->Region & c.where, d->Region) << d->Region;
    EXPECT_LE(d->Region.area(), c.where.area());
  }
  // Nothing to compare outside the image or across layouts.
  const cv::Mat screen = Screen(templ);
  EXPECT_FALSE(FindLocalDifference(screen, templ, 150, 0));
  EXPECT_FALSE(FindLocalDifference(screen, cv::Mat(kH, kW, CV_8UC1, cv::Scalar(3)), 0, 0));
}

// --- Screens of real programs -------------------------------------------------

namespace {


cv::Mat LoadScreen(const std::string& name) {
  const cv::Mat m = LoadImageFile(RealScreen(name));
  EXPECT_FALSE(m.empty()) << RealScreen(name);
  return m;
}

const char* const kScreens[] = {"winecfg-applications", "winecfg-drives", "winecfg-audio",
                                "regedit",              "notepad-find",   "notepad-open"};

}  // namespace

TEST(RealScreens, TemplatesCutFromTheScreenAreNeverDoubted) {
  // Every patterned rectangle of a few sizes on a grid over each screen, as
  // a macro's author would cut a template, searched in that screen and in
  // the same screen as another capture may give it.
  int templates = 0, searches = 0, false_alarms = 0, elsewhere = 0, candidates = 0;
  for (const char* name : kScreens) {
    SCOPED_TRACE(name);
    const cv::Mat screen = LoadScreen(name);
    ASSERT_FALSE(screen.empty());
    cv::Mat soft;
    cv::GaussianBlur(screen, soft, {3, 3}, 0.6);
    const struct {
      const char* how;
      cv::Mat image;
    } captures[] = {{"the same", screen},
                    {"re-compressed", Jpeg(screen, 80)},
                    {"darker and tinted", Changed(screen, 0.94, cv::Scalar(6, 0, -4))},
                    {"noisy", Noisy(screen, 6, 11)},
                    {"softer edges", soft}};
    const cv::Size sizes[] = {{24, 16}, {56, 22}, {96, 26}};
    for (const cv::Size& size : sizes) {
      for (int y = 4; y + size.height <= screen.rows; y += 29) {
        for (int x = 4; x + size.width <= screen.cols; x += 37) {
          const cv::Mat templ = screen(cv::Rect({x, y}, size)).clone();
          cv::Mat grey;
          cv::cvtColor(templ, grey, cv::COLOR_BGR2GRAY);
          cv::Scalar mean, spread;
          cv::meanStdDev(grey, mean, spread);
          if (spread[0] < 20) continue;  // nearly one colour: nothing a macro would cut
          // Through an emulator every fourth; the native suites take all.
          if (testing_support::Emulated32Bit() && ++candidates % 4 != 1) continue;
          ++templates;
          // Searched in the part of the screen around it (a template's size
          // and more on every side), which keeps the test quick.
          const cv::Rect around =
              cv::Rect(x - 64, y - 40, size.width + 128, size.height + 80) & cv::Rect(0, 0, screen.cols, screen.rows);
          for (const auto& capture : captures) {
            const cv::Mat part = capture.image(around);
            const MatchResult m = MatchImages(part, templ, 2, 0);
            ASSERT_EQ(m.Status, MatchStatus::Matched);
            ++searches;
            // Another placement may win (a twin nearby, or the same column
            // of a list): only the template's own place is judged here.
            const int at_x = around.x + m.Outputs.MatchX, at_y = around.y + m.Outputs.MatchY;
            if (std::abs(at_x - x) > 1 || std::abs(at_y - y) > 1) {
              ++elsewhere;
              continue;
            }
            const std::optional<LocalDifference> d = FindLocalDifference(capture.image, templ, at_x, at_y);
            const std::optional<double> like = PatternLikeness(capture.image, templ, at_x, at_y);
            ASSERT_TRUE(d && like);
            const bool doubted = d->Differs || *like * 100 + 0.5 < kConvincingLikeness;
            if (doubted) {
              ++false_alarms;
              ADD_FAILURE() << capture.how << ": " << size << " at (" << x << ", " << y << "): likeness " << *like
                            << ", " << d->Samples << " strong samples in " << d->Region;
            }
          }
        }
      }
    }
  }
  std::printf("real screens: %d templates, %d searches, %d best placed elsewhere, %d false alarms\n", templates,
              searches, elsewhere, false_alarms);
  EXPECT_EQ(false_alarms, 0);
  EXPECT_GT(templates, 100);
}

TEST(RealScreens, ALookAlikeButtonIsAlikeButDiffersWhereItsLabelDoes) {
  // Buttons of winecfg's Drives tab, searched on its Applications tab, where
  // only a longer button ends in a similar label: 「追加(D)...」 finds the
  // right part of 「アプリケーションを追加(C)...」, 「削除(R)」 that of
  // 「アプリケーションを削除(R)」.
  const cv::Mat drives = LoadScreen("winecfg-drives");
  const cv::Mat applications = LoadScreen("winecfg-applications");
  const cv::Mat ok = LoadScreen("winecfg-drives")(cv::Rect(194, 437, 89, 25)).clone();
  const struct {
    const char* name;
    cv::Rect button;
  } cases[] = {{"追加(D)...", {39, 228, 96, 24}}, {"削除(R)", {139, 228, 95, 24}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const cv::Mat templ = drives(c.button).clone();
    for (int method : {1, 2}) {
      const MatchResult m = MatchImages(applications, templ, method, 0);
      ASSERT_EQ(m.Status, MatchStatus::Matched);
      const std::optional<double> like = PatternLikeness(applications, templ, m.Outputs.MatchX, m.Outputs.MatchY);
      const std::optional<LocalDifference> d =
          FindLocalDifference(applications, templ, m.Outputs.MatchX, m.Outputs.MatchY);
      ASSERT_TRUE(like && d);
      std::printf("%s, method %d: (%d, %d) score %d, likeness %.0f %%, %d strong samples in %dx%d at (%d, %d)\n",
                  c.name, method, m.Outputs.MatchX, m.Outputs.MatchY, m.Score, *like * 100, d->Samples,
                  d->Region.width, d->Region.height, d->Region.x, d->Region.y);
      EXPECT_TRUE(d->Differs);
    }
  }
  // The OK button is the same on both tabs: found, and the same.
  const MatchResult m = MatchImages(applications, ok, 2, 0);
  const std::optional<LocalDifference> d = FindLocalDifference(applications, ok, m.Outputs.MatchX, m.Outputs.MatchY);
  ASSERT_TRUE(d);
  EXPECT_FALSE(d->Differs) << d->Samples;
}
