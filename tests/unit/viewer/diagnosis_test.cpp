// The viewer's cures on real screens and small scenes: a template cut at one
// display scaling and searched at another is named as such, with the factor
// and the place; a template present at its own size, or absent at every
// size, never is; a cut that is not unique is grown until it is.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "imagefinder/image_file.h"
#include "viewer/advice.h"
#include "viewer/diagnosis.h"
#include "viewer/search.h"
#include "viewer/words.h"
#include "tests/unit/viewer/scene_support.h"

using namespace imagefinder;
using namespace imagefinder::viewer;
using scene_support::Noise;
using scene_support::RealScreen;

namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The same dialog rendered at 96, 120 and 144 DPI (real_screens/README.md):
// wordpad's font dialog, its OK and Cancel buttons, under each locale.
struct Rendering {
  int Dpi;
  std::string Screen;
  cv::Rect Ok, Cancel;
};

std::vector<Rendering> Renderings(const std::string& locale) {
  if (locale == "ja")
    return {{96, "wordpad-font-ja-96", {409, 140, 88, 23}, {409, 167, 88, 23}},
            {120, "wordpad-font-ja-120", {524, 172, 113, 28}, {524, 206, 113, 28}},
            {144, "wordpad-font-ja-144", {641, 211, 138, 35}, {641, 254, 138, 35}}};
  return {{96, "wordpad-font-C-96", {409, 132, 88, 21}, {409, 158, 88, 21}},
          {120, "wordpad-font-C-120", {466, 158, 100, 25}, {466, 187, 100, 25}},
          {144, "wordpad-font-C-144", {583, 189, 125, 30}, {583, 225, 125, 30}}};
}

// A search of the template in memory against the image in memory, with the
// diagnosis; the template taken as cut at cut (by default, its own size at
// the corner).
SearchJob DiagnosisJob(const cv::Mat& image, const cv::Mat& templ, int method = 1,
                       std::optional<cv::Rect> cut = std::nullopt) {
  SearchJob job;
  job.Capture = std::make_shared<const cv::Mat>(image);
  job.CutTemplate = std::make_shared<const cv::Mat>(templ);
  job.Cut = cut.value_or(cv::Rect(0, 0, templ.cols, templ.rows));
  job.MethodNo = method;
  job.Diagnose = true;
  return job;
}

SearchOutcome Diagnosed(const cv::Mat& image, const cv::Mat& templ, int method = 1) {
  return RunSearch(DiagnosisJob(image, templ, method));
}

// The image's pixels under cut, cut from it.
SearchJob CutJob(const cv::Mat& image, const cv::Rect& cut, int method) {
  return DiagnosisJob(image, image(cut).clone(), method, cut);
}

// A button shown twice, at (40, 60) and (180, 60), 30 × 18, a label beside
// the first only.
cv::Mat TwinScreen() {
  cv::Mat screen = Noise(200, 300, CV_8UC3, 200, 216, 31);
  const cv::Mat button = Noise(18, 30, CV_8UC3, 40, 220, 32);
  button.copyTo(screen(cv::Rect(40, 60, 30, 18)));
  button.copyTo(screen(cv::Rect(180, 60, 30, 18)));
  Noise(18, 12, CV_8UC3, 0, 120, 33).copyTo(screen(cv::Rect(24, 60, 12, 18)));
  return screen;
}

cv::Mat Load(const std::string& name) {
  const cv::Mat m = LoadImageFile(RealScreen(name));
  EXPECT_FALSE(m.empty()) << name;
  return m;
}

}  // namespace

TEST(Scaling, TheRatiosAreThoseOfTwoScalingsWindowsOffers) {
  const std::vector<double> r = ScalingRatios();
  ASSERT_FALSE(r.empty());
  EXPECT_NEAR(r.front(), 0.4, 1e-9);
  EXPECT_NEAR(r.back(), 2.5, 1e-9);
  for (double want : {1.25, 1.5, 1.2, 0.8, 2.0 / 3, 175.0 / 150}) {
    EXPECT_TRUE(std::any_of(r.begin(), r.end(), [&](double v) { return std::abs(v - want) < 1e-9; })) << want;
  }
  EXPECT_FALSE(std::any_of(r.begin(), r.end(), [](double v) { return std::abs(v - 1) < 1e-9; }));
}

// A control cut at one DPI and searched at another: the diagnosis names
// the ratio of the two scalings and the place of the control there; the
// resized template is found there by the finder's own match. At the same
// DPI it is never doubted.
// The sweeps over real screens are heavy for 32-bit code under an emulator:
// there they run in the native suites only.
#define SKIP_WHERE_EMULATED()                                                                    \
  do {                                                                                           \
    if (testing_support::Emulated32Bit()) GTEST_SKIP() << "the sweeps run in the native suites"; \
  } while (false)

TEST(Scaling, ACutFromAnotherDpiIsNamedWithItsRatioAndPlace) {
  SKIP_WHERE_EMULATED();
  int searches = 0, named = 0, placed_right = 0, resized_found = 0;
  for (const std::string locale : {"ja", "C"}) {
    const std::vector<Rendering> rs = Renderings(locale);
    for (const Rendering& from : rs) {
      const cv::Mat source = Load(from.Screen);
      for (const Rendering& to : rs) {
        const cv::Mat screen = Load(to.Screen);
        for (int button = 0; button < 2; ++button) {
          const cv::Rect cut = button == 0 ? from.Ok : from.Cancel;
          const cv::Rect there = button == 0 ? to.Ok : to.Cancel;
          SCOPED_TRACE(locale + ": " + (button == 0 ? "OK" : "Cancel") + " cut at " + std::to_string(from.Dpi) +
                       ", searched at " + std::to_string(to.Dpi));
          const SearchOutcome o = Diagnosed(screen, source(cut).clone());
          ++searches;
          if (from.Dpi == to.Dpi) {
            EXPECT_TRUE(JudgeBestPlacement(o).Convincing);
            EXPECT_FALSE(o.Scaling);
            continue;
          }
          // Missed where the screen draws the control's letters otherwise
          // than a resize of the cut does (counted, and named below).
          if (!o.Scaling) {
            std::printf("not named: %s %s cut at %d, searched at %d\n", locale.c_str(), button == 0 ? "OK" : "Cancel",
                        from.Dpi, to.Dpi);
            EXPECT_FALSE(locale == "ja" && from.Dpi == 96 && to.Dpi == 144) << RangeText(o);
            continue;
          }
          ++named;
          const ScalingVerdict& v = *o.Scaling;
          // The ratio of two scalings nearest the growth that the screen
          // shows (the buttons' sizes; the C locale's dialog grows less
          // than its DPI), and 150 % for the Japanese dialog from 96 to 144.
          const double grown = std::sqrt(static_cast<double>(there.width) / cut.width * there.height / cut.height);
          const bool right =
              std::abs(v.Percent - 100 * grown) <= 9 && std::abs(v.X - there.x) <= 3 && std::abs(v.Y - there.y) <= 3 &&
              std::abs(v.Size.width - there.width) <= 0.06 * there.width && std::abs(v.Size.height - there.height) <= 3;
          if (!right) {
            std::printf("named, not at the control: %s %s cut at %d, searched at %d: %d %%, (%d,%d) %dx%d\n",
                        locale.c_str(), button == 0 ? "OK" : "Cancel", from.Dpi, to.Dpi, v.Percent, v.X, v.Y,
                        v.Size.width, v.Size.height);
          }
          placed_right += right;
          if (locale == "ja" && from.Dpi == 96 && to.Dpi == 144) {
            EXPECT_TRUE(right);
            EXPECT_EQ(v.Percent, 150);
          }
          const std::string headline = RangeText(o);
          EXPECT_TRUE(Contains(headline, "別の表示スケール")) << headline;
          EXPECT_TRUE(Contains(headline, "約 " + std::to_string(v.Percent) + " %")) << headline;
          EXPECT_FALSE(Contains(headline, "ないかもしれません")) << headline;
          // The resized template, as saved, is found there by the finder
          // when it was enlarged; reduced, it is an approximation that the
          // author verifies (the words say so), counted here.
          const MatchResult m = MatchImages(screen, v.Resized, 1, 0);
          const bool placed = std::abs(m.Outputs.MatchX - there.x) <= 3 && std::abs(m.Outputs.MatchY - there.y) <= 3;
          if (to.Dpi > from.Dpi && right) {
            EXPECT_TRUE(placed) << m.Outputs.MatchX << "," << m.Outputs.MatchY;
          }
          resized_found += placed;
        }
      }
    }
  }
  EXPECT_GE(placed_right, 20);
  std::printf(
      "scaling named in %d of %d searches across DPIs, %d of them at the control with its growth (%d same-DPI "
      "searches not doubted); the resized template found there by method 1 in %d\n",
      named, searches - 12, placed_right, 12, resized_found);
}

// Left for later, the cures come from CompleteDiagnosis as they come with
// the search, the words saying meanwhile that they are being looked for; a
// diagnosis that a newer request made moot ends with nothing changed.
TEST(Scaling, ADiagnosisLeftForLaterFollowsTheVerdictOrEndsWhenMoot) {
  SKIP_WHERE_EMULATED();
  const cv::Mat at96 = Load("wordpad-font-ja-96"), at144 = Load("wordpad-font-ja-144");
  SearchJob job = DiagnosisJob(at144, at96(cv::Rect(409, 140, 88, 23)).clone());
  const SearchOutcome now = RunSearch(job);
  ASSERT_TRUE(now.Scaling);
  EXPECT_FALSE(now.ScalingPending);

  job.DiagnoseLater = true;
  SearchOutcome later = RunSearch(job);
  EXPECT_EQ(later.ResultLine, now.ResultLine);
  EXPECT_TRUE(later.ScalingPending);
  EXPECT_FALSE(later.Scaling);
  EXPECT_TRUE(Contains(RangeText(later), "調べています")) << RangeText(later);
  int asked = 0;
  EXPECT_FALSE(CompleteDiagnosis(later, [&] { return ++asked > 3; }));
  EXPECT_TRUE(later.ScalingPending);
  EXPECT_FALSE(later.Scaling);
  ASSERT_TRUE(CompleteDiagnosis(later));
  EXPECT_FALSE(later.ScalingPending);
  ASSERT_TRUE(later.Scaling);
  EXPECT_EQ(later.Scaling->Percent, now.Scaling->Percent);
  EXPECT_EQ(cv::Point(later.Scaling->X, later.Scaling->Y), cv::Point(now.Scaling->X, now.Scaling->Y));
  EXPECT_EQ(RangeText(later), RangeText(now));
  EXPECT_FALSE(Contains(RangeText(later), "調べています"));

  // A twin cut: the enlargement follows the same way.
  SearchJob twin = CutJob(TwinScreen(), cv::Rect(40, 60, 30, 18), 1);
  twin.DiagnoseLater = true;
  SearchOutcome grown = RunSearch(twin);
  EXPECT_TRUE(grown.NeedsEnlargement);
  EXPECT_TRUE(grown.ProposalPending);
  EXPECT_TRUE(Contains(CutText(grown), "調べています")) << CutText(grown);
  ASSERT_TRUE(CompleteDiagnosis(grown));
  ASSERT_TRUE(grown.Proposal && grown.Proposal->Proposed);
  EXPECT_TRUE(Contains(CutText(grown), "提案：")) << CutText(grown);
}

// Templates present at their own size, or absent at every size: never a
// scaling claim. Controls cut from each real screen are searched in it
// (present) and in screens of other programs that do not show them
// (absent).
TEST(Scaling, NeverClaimedForATemplatePresentOrAbsentAtEverySize) {
  SKIP_WHERE_EMULATED();
  struct Cut {
    std::string screen;
    cv::Rect rect;
  };
  // Not among them: controls that other dialogs show at another size
  // (an OK or a Cancel button, a window's frame), which are no false alarm.
  const std::vector<Cut> cuts = {
      {"wordpad-font-ja-96", {409, 140, 88, 23}},  // OK, in screens without one
      {"wordpad-font-C-96", {409, 132, 88, 21}},   // OK
      {"wordpad-font-ja-120", {30, 60, 120, 20}},  // a piece of the font list
      {"winecfg-drives", {39, 228, 96, 24}},       // 追加(D)...
      {"regedit", {44, 108, 95, 16}},              // HKEY_…
  };
  const std::vector<std::string> screens = {"wordpad-font-ja-96", "wordpad-font-C-96",    "wordpad-font-ja-120",
                                            "winecfg-drives",     "winecfg-applications", "regedit",
                                            "notepad-find-ja-96", "notepad-find-C-120",   "notepad-find-ja-144",
                                            "notepad-open",       "winecfg-audio"};
  int searches = 0, claims = 0, absent = 0;
  for (const Cut& c : cuts) {
    const cv::Mat source = Load(c.screen);
    const cv::Rect inside = c.rect & cv::Rect(0, 0, source.cols, source.rows);
    ASSERT_EQ(inside, c.rect) << c.screen;
    const cv::Mat templ = source(c.rect).clone();
    for (const std::string& name : screens) {
      // The same program's dialog at another scaling is the other test's;
      // winecfg shows its OK button on every tab.
      if (name != c.screen && name.substr(0, 7) == c.screen.substr(0, 7)) continue;
      if (c.rect == cv::Rect(409, 140, 88, 23) || c.rect == cv::Rect(409, 132, 88, 21)) {
        if (name.rfind("winecfg", 0) == 0) continue;
      }
      SCOPED_TRACE(c.screen + " cut, searched in " + name);
      const cv::Mat screen = Load(name);
      if (screen.cols < templ.cols || screen.rows < templ.rows) continue;
      const SearchOutcome o = Diagnosed(screen, templ);
      ++searches;
      if (!JudgeBestPlacement(o).Convincing) ++absent;
      if (o.Scaling) ++claims;
      EXPECT_FALSE(o.Scaling) << RangeText(o)
                              << (o.Scaling ? " factor " + std::to_string(o.Scaling->FactorX) + "," +
                                                  std::to_string(o.Scaling->FactorY)
                                            : "");
    }
  }
  std::printf("scaling claimed in %d of %d same-scale searches (%d of them not found at their own size)\n", claims,
              searches, absent);
  EXPECT_GT(absent, 10);
}

// Twins: a cut that the screen shows twice is grown until what lies around
// it tells it apart, found then only at its own place over at least 10 T.
TEST(Growing, ATwinIsGrownUntilItIsUnique) {
  const cv::Mat screen = TwinScreen();
  const cv::Rect cut(40, 60, 30, 18);
  ASSERT_TRUE(UniqueWidthAt(screen, cut, 1));
  EXPECT_LE(*UniqueWidthAt(screen, cut, 1), 0);
  for (int choice : {1, 2}) {
    SCOPED_TRACE(choice);
    const std::optional<Enlargement> e = ProposeEnlargement(screen, cut, choice);
    ASSERT_TRUE(e);
    ASSERT_TRUE(e->Proposed);
    EXPECT_TRUE(e->Reaches);
    EXPECT_GE(e->Width, kUniqueWidth);
    // Grown leftwards only, as little as takes in the label.
    EXPECT_EQ(e->Cut.y, cut.y);
    EXPECT_EQ(e->Cut.br(), cut.br());
    EXPECT_LT(e->Cut.x, cut.x);
    EXPECT_GE(e->Cut.x, 16);
    EXPECT_LE(int64_t{e->Cut.width} * e->Cut.height, int64_t{kGrowAreaLimit} * cut.area());
    // The full match agrees.
    const std::optional<int64_t> w = UniqueWidthAt(screen, e->Cut, choice);
    ASSERT_TRUE(w);
    EXPECT_EQ(*w, e->Width);
  }
  // Through the search: the cut is judged, found not unique, and grown.
  const SearchOutcome o = RunSearch(CutJob(screen, cut, 1));
  EXPECT_TRUE(o.NeedsEnlargement);
  ASSERT_TRUE(o.Proposal && o.Proposal->Proposed);
  EXPECT_TRUE(Contains(CutText(o), "提案：")) << CutText(o);
  EXPECT_FALSE(o.Scaling);
}

// Twins identical further out: no enlargement within four times the area
// helps, and the words say why.
TEST(Growing, TwinsIdenticalFurtherOutAreSaidSo) {
  // Four tiles side by side: whichever way the cut in the second grows,
  // a neighbour's copy grows alike.
  const cv::Mat tile = Noise(60, 100, CV_8UC3, 0, 255, 41);
  cv::Mat screen(60, 400, CV_8UC3);
  for (int i = 0; i < 4; ++i) tile.copyTo(screen(cv::Rect(100 * i, 0, 100, 60)));
  const cv::Rect cut(140, 20, 20, 20);
  const std::optional<Enlargement> e = ProposeEnlargement(screen, cut, 1);
  ASSERT_TRUE(e);
  EXPECT_FALSE(e->Proposed);
  EXPECT_TRUE(e->Identical);
  // A unique cut needs nothing.
  const cv::Mat alone = Noise(120, 160, CV_8UC3, 0, 255, 42);
  const SearchOutcome o = RunSearch(CutJob(alone, cv::Rect(30, 30, 20, 16), 2));
  EXPECT_FALSE(o.NeedsEnlargement) << MethodTableText(o, 2) << "\n" << AmbiguityWarning(o);
  EXPECT_FALSE(o.Proposal);
}
