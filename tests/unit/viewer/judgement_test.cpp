// The match viewer's judgement of its best placement and of the methods:
// whether the best placement is a convincing match at all, how well each
// method separates it from the runner-ups, and the words that say what
// happened and what to do.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "imagefinder/matching.h"
#include "viewer/search.h"
#include "viewer/advice.h"
#include "viewer/input.h"
#include "viewer/texts.h"
#include "viewer/words.h"
#include "tests/unit/viewer/scene_support.h"
#include "tests/unit/test_support.h"

using namespace imagefinder;
using namespace imagefinder::viewer;
using scene_support::Noise;
using scene_support::WriteImage;
using testing_support::TempDir;

namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A button as a dialog draws it: a light face, a dark frame, a label.
void DrawButton(cv::Mat& screen, const cv::Rect& r, const std::string& label) {
  screen(r).setTo(cv::Scalar(225, 225, 225));
  cv::rectangle(screen, r, cv::Scalar(112, 112, 112), 1);
  int base = 0;
  const cv::Size text = cv::getTextSize(label, cv::FONT_HERSHEY_SIMPLEX, 0.45, 1, &base);
  cv::putText(screen, label, {r.x + (r.width - text.width) / 2, r.y + (r.height + text.height) / 2},
              cv::FONT_HERSHEY_SIMPLEX, 0.45, cv::Scalar(0, 0, 0), 1, cv::LINE_AA);
}

// A dialog as a screen shows it: a light grey face, a title bar, lines of
// text, check boxes, three buttons and a blank status bar.
struct Dialog {
  static constexpr int kW = 480, kH = 320;
  inline static const cv::Rect kOk{250, 266, 70, 24};
  inline static const cv::Rect kApply{330, 266, 70, 24};
  cv::Mat Screen;
  Dialog() : Screen(kH, kW, CV_8UC3, cv::Scalar(240, 240, 240)) {
    Screen(cv::Rect(0, 0, kW, 24)).setTo(cv::Scalar(180, 120, 40));
    cv::putText(Screen, "Settings", {8, 17}, cv::FONT_HERSHEY_SIMPLEX, 0.5, cv::Scalar(255, 255, 255), 1, cv::LINE_AA);
    const char* lines[] = {"Folder: C:/data/images", "Size: 1024 x 768 pixels", "Last run: 12:40"};
    for (int i = 0; i < 3; ++i)
      cv::putText(Screen, lines[i], {16, 52 + 22 * i}, cv::FONT_HERSHEY_SIMPLEX, 0.45, cv::Scalar(0, 0, 0), 1,
                  cv::LINE_AA);
    const char* boxes[] = {"Repeat", "Wait for window", "Beep"};
    for (int i = 0; i < 3; ++i) {
      const cv::Rect box(20, 140 + 24 * i, 13, 13);
      Screen(box).setTo(cv::Scalar(255, 255, 255));
      cv::rectangle(Screen, box, cv::Scalar(90, 90, 90), 1);
      cv::putText(Screen, boxes[i], {42, 151 + 24 * i}, cv::FONT_HERSHEY_SIMPLEX, 0.45, cv::Scalar(0, 0, 0), 1,
                  cv::LINE_AA);
    }
    DrawButton(Screen, kOk, "OK");
    DrawButton(Screen, kApply, "Apply");
    DrawButton(Screen, {410, 266, 62, 24}, "Cancel");
    Screen(cv::Rect(0, 300, kW, 20)).setTo(cv::Scalar(235, 235, 235));
    Screen(cv::Rect(0, 300, kW, 1)).setTo(cv::Scalar(200, 200, 200));
  }
};

// Templates that are on no screen of the dialog's.
cv::Mat HelpButton() {
  cv::Mat m(24, 70, CV_8UC3, cv::Scalar(240, 240, 240));
  DrawButton(m, {0, 0, 70, 24}, "Help");
  return m;
}
cv::Mat BrowseText() {
  cv::Mat m(24, 70, CV_8UC3, cv::Scalar(255, 255, 255));
  cv::putText(m, "Browse..", {2, 16}, cv::FONT_HERSHEY_SIMPLEX, 0.45, cv::Scalar(0, 0, 0), 1, cv::LINE_AA);
  return m;
}
cv::Mat Icon() {
  cv::Mat m(24, 24, CV_8UC3, cv::Scalar(240, 240, 240));
  cv::circle(m, {12, 12}, 10, cv::Scalar(40, 40, 200), cv::FILLED, cv::LINE_AA);
  cv::line(m, {7, 7}, {17, 17}, cv::Scalar(255, 255, 255), 2, cv::LINE_AA);
  cv::line(m, {17, 7}, {7, 17}, cv::Scalar(255, 255, 255), 2, cv::LINE_AA);
  return m;
}

cv::Mat Jpeg(const cv::Mat& image, int quality) {
  std::vector<uchar> bytes;
  cv::imencode(".jpg", image, bytes, {cv::IMWRITE_JPEG_QUALITY, quality});
  return cv::imdecode(bytes, cv::IMREAD_COLOR);
}

// The dialog with its OK button drawn 110 % as large, in the same place.
cv::Mat Scaled110(const Dialog& d) {
  cv::Mat screen = d.Screen.clone();
  cv::Mat big;
  cv::resize(d.Screen(Dialog::kOk), big, cv::Size(), 1.1, 1.1, cv::INTER_LINEAR);
  big.copyTo(screen(cv::Rect(Dialog::kOk.tl(), big.size())));
  return screen;
}

// The dialog with its OK button drawn darker (the window inactive).
cv::Mat Dimmed(const Dialog& d, double factor) {
  cv::Mat screen = d.Screen.clone();
  cv::Mat button = screen(Dialog::kOk);
  button.convertTo(button, -1, factor, 0);
  return screen;
}

// Saves the images and runs the viewer's search on them.
class Judged : public ::testing::Test {
 protected:
  SearchOutcome Run(const cv::Mat& screen, const cv::Mat& templ, int method, int32_t t) {
    WriteImage(dir_.File("screen.png"), screen);
    WriteImage(dir_.File("templ.png"), templ);
    return Again(method, t);
  }
  SearchOutcome Again(int method, int32_t t) {
    return RunSearch({dir_.File("templ.png"), dir_.File("screen.png"), nullptr, method, t});
  }
  TempDir dir_;
};

TEST_F(Judged, AnAbsentTemplateIsNeverOfferedATThatFindsIt) {
  const Dialog d;
  const cv::Mat ok = d.Screen(Dialog::kOk).clone();
  const struct {
    const char* name;
    cv::Mat screen, templ;
    bool convincing;
  } cases[] = {
      {"exact", d.Screen, ok, true},
      {"re-compressed at quality 75", Jpeg(d.Screen, 75), ok, true},
      {"re-compressed at quality 50", Jpeg(d.Screen, 50), ok, true},
      {"template re-compressed", d.Screen, Jpeg(ok, 75), true},
      // Another size is another picture: Pixseek finds it only by luck.
      {"110 % as large", Scaled110(d), ok, false},
      // A button of the same frame with another label: the OK button.
      {"absent: another button", d.Screen, HelpButton(), false},
      {"absent: text", d.Screen, BrowseText(), false},
      // Its best placement scores 10 under method 2.
      {"absent: an icon", d.Screen, Icon(), false},
  };
  for (const auto& c : cases) {
    for (int method : {1, 2, 3}) {
      SCOPED_TRACE(std::string(c.name) + ", method " + std::to_string(method));
      // At a low T, so that Pixseek reports every case found.
      const SearchOutcome o = Run(c.screen, c.templ, method, -50);
      ASSERT_EQ(o.Match.Status, MatchStatus::Matched);
      const BestJudgement j = JudgeBestPlacement(o);
      ASSERT_TRUE(j.Judged);
      EXPECT_EQ(j.Convincing, c.convincing) << j.LikenessPercent << " %";
      EXPECT_EQ(j.X, o.Match.Outputs.MatchX);
      EXPECT_EQ(j.Y, o.Match.Outputs.MatchY);
      const std::string range = RangeText(o);
      if (c.convincing) {
        // The copies are found where the button is, by every method.
        EXPECT_EQ(cv::Point(j.X, j.Y), Dialog::kOk.tl());
        EXPECT_EQ(range.rfind(method == 3 ? "T に関係なく見つかります" : "T が 20 以下なら見つかります", 0), 0u) << range;
        continue;
      }
      EXPECT_EQ(range.rfind("テンプレートはこの画面にないかもしれません：最良の位置 (" + std::to_string(j.X) + "," +
                                std::to_string(j.Y) + ") は模様が " + std::to_string(j.LikenessPercent) + " % しか",
                            0),
                0u)
          << range;
      // No T that finds it: no warning with a range, no range in the table.
      EXPECT_EQ(AmbiguityWarning(o), "");
      EXPECT_FALSE(Ambiguity(o).OnlyBestFrom);
      EXPECT_FALSE(SeparationOf(o, method).Any);
      EXPECT_FALSE(Contains(range, "見つかります。")) << range;
      if (method == 3) {
        EXPECT_TRUE(Contains(range, "方式 1 か 2 で確かめてください")) << range;
        continue;
      }
      ASSERT_TRUE(o.Match.Outputs.Found);
      // The T it names is the first at which Pixseek no longer finds it.
      const std::string past = std::to_string(o.Match.Score + 1);
      EXPECT_TRUE(Contains(range, "今の T = -50 ではここが「見つかった」ことになります。")) << range;
      EXPECT_TRUE(Contains(range, "T は " + past + " 以上にしてください。")) << range;
      EXPECT_FALSE(Again(method, o.Match.Score + 1).Match.Outputs.Found);
      // Not found at a T above its score, it says that this may be right.
      const SearchOutcome above = Again(method, o.Match.Score + 1);
      EXPECT_TRUE(Contains(RangeText(above), "見つからないのは正しい答えかもしれません")) << RangeText(above);
    }
  }
}

TEST(PatternLikeness, CopiesBrightnessAndFlatParts) {
  const cv::Mat screen = Noise(30, 40, CV_8UC3, 0, 256, 5);
  const cv::Mat part = screen(cv::Rect(10, 5, 12, 8)).clone();
  EXPECT_DOUBLE_EQ(*PatternLikeness(screen, part, 10, 5), 1.0);
  // Brightness and contrast do not count.
  cv::Mat dim;
  part.convertTo(dim, -1, 0.5, 20);
  EXPECT_GT(*PatternLikeness(screen, dim, 10, 5), 0.99);
  // Unrelated noise is about 0, a flat part exactly 0.
  EXPECT_LT(std::abs(*PatternLikeness(screen, part, 25, 20)), 0.3);
  cv::Mat flat_screen(30, 40, CV_8UC3, cv::Scalar(200, 200, 200));
  EXPECT_EQ(*PatternLikeness(flat_screen, part, 0, 0), 0.0);
  // A template of one colour: alike only within 8 of its colour.
  const cv::Mat grey(8, 12, CV_8UC3, cv::Scalar(204, 204, 204));
  EXPECT_EQ(*PatternLikeness(flat_screen, grey, 3, 3), 1.0);
  const cv::Mat lighter(8, 12, CV_8UC3, cv::Scalar(209, 209, 209));
  EXPECT_EQ(*PatternLikeness(flat_screen, lighter, 3, 3), 0.0);
  // Nothing to compare outside the image or across layouts.
  EXPECT_FALSE(PatternLikeness(screen, part, 30, 0));
  EXPECT_FALSE(PatternLikeness(screen, cv::Mat(8, 12, CV_8UC1, cv::Scalar(3)), 0, 0));
}

// The score of a value as Pixseek's rules 4 and 5 give it.
int32_t Scored(int method, float value) {
  return method == 1 ? 20 - RoundPercent(value) : RoundPercent(value) - 80;
}

// The separation worked out by brute force on one cv::matchTemplate map: the
// best cell (the first extreme in reading order), the highest score of the
// cells whose template rectangle does not overlap the best's, and every T in
// a wide span tried for "the best is found and no such cell is".
struct Brute {
  int32_t best = 0, strongest = INT32_MIN;
  std::vector<int32_t> only_best;
};
Brute BruteSeparation(const cv::Mat& screen, const cv::Mat& templ, int method) {
  cv::Mat map;
  cv::matchTemplate(screen, templ, map, method == 1 ? cv::TM_SQDIFF_NORMED : cv::TM_CCORR_NORMED);
  double lo = 0, hi = 0;
  cv::Point lo_at, hi_at;
  cv::minMaxLoc(map, &lo, &hi, &lo_at, &hi_at);
  const cv::Point at = method == 1 ? lo_at : hi_at;
  Brute b;
  b.best = Scored(method, map.at<float>(at));
  std::vector<int32_t> others;
  for (int y = 0; y < map.rows; ++y)
    for (int x = 0; x < map.cols; ++x)
      if (std::abs(x - at.x) >= templ.cols || std::abs(y - at.y) >= templ.rows)
        others.push_back(Scored(method, map.at<float>(y, x)));
  for (int32_t s : others) b.strongest = std::max(b.strongest, s);
  for (int32_t t = -300; t <= 40; ++t) {
    bool other = false;
    for (int32_t s : others) other = other || s >= t;
    if (b.best >= t && !other) b.only_best.push_back(t);
  }
  return b;
}

TEST_F(Judged, EachMethodsGapAndRangeAreThoseOfTheScoreMapAndTheWidestIsRecommended) {
  // An OK button beside an Apply button of the same frame: squared
  // difference tells them apart by more; with the OK button drawn darker
  // (its window inactive), only the correlation still scores it full.
  const Dialog d;
  const cv::Mat ok = d.Screen(Dialog::kOk).clone();
  const cv::Mat dim = Dimmed(d, 0.8);
  const struct {
    const char* name;
    cv::Mat screen;
    int recommended;
  } scenes[] = {{"beside Apply", d.Screen, 1}, {"darker, beside Apply", dim, 2}};
  for (const auto& scene : scenes) {
    for (int selected : {1, 2, 3}) {
      SCOPED_TRACE(std::string(scene.name) + ", method " + std::to_string(selected));
      const SearchOutcome o = Run(scene.screen, ok, selected, 0);
      int64_t widths[2] = {0, 0};
      for (int method : {1, 2}) {
        const Brute b = BruteSeparation(scene.screen, ok, method);
        const Separation s = SeparationOf(o, method);
        ASSERT_TRUE(s.Gap);
        EXPECT_EQ(*s.Gap, b.best - b.strongest) << method;
        ASSERT_EQ(s.Any, !b.only_best.empty()) << method;
        ASSERT_TRUE(s.Any);
        ASSERT_TRUE(s.From);
        EXPECT_EQ(*s.From, b.only_best.front()) << method;
        EXPECT_EQ(s.To, b.only_best.back()) << method;
        EXPECT_EQ(s.Width, static_cast<int64_t>(b.only_best.size())) << method;
        widths[method - 1] = s.Width;
      }
      // The two methods disagree, and the wider wins whichever is selected.
      EXPECT_NE(widths[0], widths[1]);
      EXPECT_EQ(RecommendedMethod(o, selected), scene.recommended);
      EXPECT_FALSE(SeparationOf(o, 3).Any);

      const std::string table = MethodTableText(o, selected);
      const std::vector<std::string> lines = [&] {
        std::vector<std::string> v;
        size_t from = 0;
        for (size_t end; (end = table.find("\r\n", from)) != std::string::npos; from = end + 2)
          v.push_back(table.substr(from, end - from));
        v.push_back(table.substr(from));
        return v;
      }();
      ASSERT_EQ(lines.size(), 7u) << table;
      for (int method = 1; method <= 3; ++method) {
        const std::string& head = lines[2 * (method - 1)];
        const std::string& detail = lines[2 * (method - 1) + 1];
        EXPECT_EQ(Contains(head, imagefinder::viewer::texts::kRecommendedTag), method == scene.recommended) << head;
        if (method == 3) {
          EXPECT_TRUE(Contains(detail, "しきい値がなく")) << detail;
          continue;
        }
        const Separation s = SeparationOf(o, method);
        EXPECT_TRUE(Contains(detail, "2 位との差 " + std::to_string(*s.Gap) + " 点")) << detail;
        // Word joiners inside the brackets and around the dash, so that the
        // label never wraps there.
        const std::string count = "（" + std::to_string(s.Width) + "\u2060通\u2060り）";
        EXPECT_TRUE(Contains(detail, *s.From == s.To ? "T：" + std::to_string(s.To) + count
                                                     : "T：" + std::to_string(*s.From) + "\u2060～\u2060" +
                                                           std::to_string(s.To) + count))
            << detail;
      }
      // Above the best's score, the verdict's words name the T that find
      // the best alone.
      if (selected != 3) {
        const Separation s = SeparationOf(o, selected);
        const std::string range = RangeText(Again(selected, s.To + 1));
        // One T with a margin: the middle of the range, rounded up.
        const int32_t middle = *s.From + (s.To - *s.From + 1) / 2;
        const std::string set = "T = " + std::to_string(middle) + " にすると最良の位置だけが見つかります";
        EXPECT_TRUE(Contains(range, "\r\n最良の位置のスコア " + std::to_string(s.To) + " が T に届きません。" + set +
                                        (*s.From == s.To ? "。" : "（")))
            << range;
        EXPECT_TRUE(Again(selected, middle).Match.Outputs.Found);
      }
      const Separation best = SeparationOf(o, scene.recommended);
      EXPECT_EQ(lines[6].rfind("おすすめは方式 " + std::to_string(scene.recommended) + " です：最良の位置だけが見つかる T が " +
                                   std::to_string(best.Width) + " 通りと最も広く",
                               0),
                0u)
          << lines[6];
    }
  }
}

TEST(RecommendedMethod, TiesNoRangeAndMethod3) {
  // Hand-made advice: method 1 and 2 with the given best and runner-up
  // scores, both convincing.
  auto outcome = [](int32_t best1, int32_t runner1, int32_t best2, int32_t runner2) {
    SearchOutcome o;
    o.Match.Status = MatchStatus::Matched;
    const int32_t scores[2][2] = {{best1, runner1}, {best2, runner2}};
    for (int i = 0; i < 3; ++i) {
      MethodAdvice& m = o.Methods[i];
      m.Rule = i == 2 ? 6 : 4 + i;
      m.Best = Placement{1, 5, 5, 0.0, i == 2 ? 0 : scores[i][0], true};
      m.RunnerUp = Placement{2, 40, 5, 0.0, i == 2 ? 0 : scores[i][1], true};
      m.Likeness = 1.0;
    }
    return o;
  };
  EXPECT_EQ(RecommendedMethod(outcome(20, 14, 20, 18), 2), 1);
  EXPECT_EQ(RecommendedMethod(outcome(20, 18, 20, 14), 1), 2);
  // A tie goes to the selected method, else to method 1.
  EXPECT_EQ(RecommendedMethod(outcome(20, 17, 20, 17), 2), 2);
  EXPECT_EQ(RecommendedMethod(outcome(20, 17, 20, 17), 3), 1);
  // No range anywhere: none, and the table says what to do.
  SearchOutcome none = outcome(20, 20, 19, 19);
  EXPECT_EQ(RecommendedMethod(none, 1), 0);
  EXPECT_TRUE(Contains(MethodTableText(none, 1), "おすすめの方式はありません")) << MethodTableText(none, 1);
  // A best placement that is not convincing has no range.
  SearchOutcome unlike = outcome(20, 14, 20, 18);
  unlike.Methods[0].Likeness = 0.5;
  EXPECT_FALSE(SeparationOf(unlike, 1).Any);
  EXPECT_EQ(RecommendedMethod(unlike, 1), 2);
  EXPECT_TRUE(Contains(MethodTableText(unlike, 1), "似ていないため T では絞れません（模様の一致 50 %）")) << MethodTableText(unlike, 1);
  // Alike overall (80 % and above) but differing over most of it: the words
  // follow the measure, never "only 88 % alike".
  SearchOutcome wide = outcome(20, 14, 20, 18);
  wide.Methods[0].Likeness = 0.88;
  wide.Methods[0].Difference = LocalDifference{true, cv::Rect(0, 0, 40, 20), 90};
  wide.TemplateSize = cv::Size(40, 20);
  const std::string table = MethodTableText(wide, 1);
  EXPECT_FALSE(SeparationOf(wide, 1).Any);
  EXPECT_TRUE(Contains(table, "広い範囲で違うため T では絞れません（模様の一致 88 %）")) << table;
  EXPECT_FALSE(Contains(table, "似ていないため")) << table;
  // No runner-up scored: every T up to the best's score.
  SearchOutcome alone = outcome(20, 14, 20, 18);
  alone.Methods[1].RunnerUp.reset();
  const Separation s = SeparationOf(alone, 2);
  EXPECT_TRUE(s.Any);
  EXPECT_FALSE(s.From);
  EXPECT_FALSE(s.Gap);
  EXPECT_EQ(s.Width, INT64_MAX);
  EXPECT_EQ(RecommendedMethod(alone, 1), 2);
}

TEST_F(Judged, ACornerMatchSaysWhatHappenedAndWhatToDoAndNoRunnerUpIsFound) {
  // A white square in the top-left corner of a black screen, and a grey one
  // elsewhere that correlates as well: rule 1 rejects the best.
  cv::Mat screen(40, 60, CV_8UC3, cv::Scalar::all(0));
  screen(cv::Rect(0, 0, 8, 8)).setTo(cv::Scalar::all(255));
  screen(cv::Rect(30, 20, 8, 8)).setTo(cv::Scalar::all(200));
  const SearchOutcome o = Run(screen, cv::Mat(8, 8, CV_8UC3, cv::Scalar::all(255)), 2, 0);
  ASSERT_EQ(o.Match.Rule, 1);
  EXPECT_EQ(RangeText(o),
            "どの T でも見つかりません：最良の位置が左上の角 (0,0) で完全に一致すると、Pixseek は「見つからない」と答えます。\r\n"
            "テンプレートを画面の別の部分から切り出すか、もっと大きな画像の中で検索してください。");
  // The runner-ups would score 20, yet Pixseek finds nothing here.
  ASSERT_GE(o.Placements.size(), 2u);
  EXPECT_EQ(o.Placements[1].Score, 20);
  const std::string placements = PlacementsText(o);
  EXPECT_FALSE(Contains(placements, "見つかる")) << placements;
  EXPECT_FALSE(Contains(HoverText(o, 30, 20), "見つかる")) << HoverText(o, 30, 20);
  EXPECT_EQ(AmbiguityWarning(o), "");
  EXPECT_TRUE(Contains(MethodTableText(o, 2), "どの T でも見つかりません")) << MethodTableText(o, 2);
}

TEST_F(Judged, TheHeatMapScaleShowsNearMissesBesideABlackArea) {
  // Half the screen black, the rest light noise with the template and a
  // near miss of it: between the map's extremes every light placement is
  // hot; from the top tenth up, only the copy and the near miss are.
  cv::Mat screen = Noise(80, 160, CV_8UC3, 150, 200, 11);
  screen(cv::Rect(0, 0, 80, 80)).setTo(cv::Scalar::all(0));
  const cv::Mat templ = Noise(10, 12, CV_8UC3, 100, 256, 12);
  templ.copyTo(screen(cv::Rect(100, 10, 12, 10)));
  cv::Mat near = templ.clone();
  near(cv::Rect(0, 0, 6, 10)).setTo(cv::Scalar::all(175));
  near.copyTo(screen(cv::Rect(130, 50, 12, 10)));
  for (int method : {1, 2}) {
    SCOPED_TRACE(method);
    SearchJob job{dir_.File("templ.png"), dir_.File("screen.png"), nullptr, method, 0, true};
    Run(screen, templ, method, 0);
    const SearchOutcome o = RunSearch(job);
    const cv::Mat& map = o.Match.ScoreMap;
    // The scale's worse end is the 90th percentile of the map.
    std::vector<float> values(map.begin<float>(), map.end<float>());
    std::sort(values.begin(), values.end());
    const float percentile = method == 1 ? values[values.size() - 1 - values.size() * 9 / 10] : values[values.size() * 9 / 10];
    const HeatScale scale = HeatScaleOf(map, MethodFromNumber(method));
    EXPECT_EQ(scale.Worse, percentile);
    EXPECT_EQ(scale.Better, method == 1 ? values.front() : values.back());
    auto on_scale = [&](float v) { return (v - scale.Worse) / (scale.Better - scale.Worse); };
    auto on_extremes = [&](float v) {
      return method == 1 ? (values.back() - v) / (values.back() - values.front())
                         : (v - values.front()) / (values.back() - values.front());
    };
    const float near_value = map.at<float>(50, 130), typical = map.at<float>(40, 90);
    EXPECT_GT(on_scale(near_value), 0.3);
    EXPECT_LE(on_scale(typical), 0.0);
    // Between the extremes, a placement on the noise would look as hot.
    EXPECT_GT(on_extremes(typical), on_extremes(near_value) - 0.3);
    // The picture: the near miss coloured apart from the noise around it.
    const cv::Vec4b at_near = o.Picture.at<cv::Vec4b>(50 + 5, 130 + 6), at_typical = o.Picture.at<cv::Vec4b>(40 + 5, 90 + 6);
    EXPECT_GT(cv::norm(cv::Vec4i(at_near) - cv::Vec4i(at_typical)), 60.0);
    EXPECT_TRUE(Contains(HeatLegend(o).Text, "上位 10 % の境")) << HeatLegend(o).Text;
  }
}

TEST_F(Judged, Method3NoteOnlyForACompletedSearch) {
  const Dialog d;
  const SearchOutcome matched = Run(d.Screen, d.Screen(Dialog::kOk).clone(), 3, 0);
  EXPECT_TRUE(Contains(Method3Note(matched), "ここでは同じ場所 (250,266) です。")) << Method3Note(matched);
  const SearchOutcome failed = RunSearch({dir_.File("missing.png"), dir_.File("screen.png"), nullptr, 3, 0});
  EXPECT_EQ(Method3Note(failed), "");
  cv::Mat grey;
  cv::cvtColor(d.Screen, grey, cv::COLOR_BGR2GRAY);
  const SearchOutcome refused = Run(grey, d.Screen(Dialog::kOk).clone(), 3, 0);
  ASSERT_EQ(refused.Match.Status, MatchStatus::Refused);
  EXPECT_EQ(Method3Note(refused), "");
}

}  // namespace
