// The match viewer's advice: the runner-ups on the score map and the warning
// that the macro may find another place, the verdicts of all three methods,
// why a file did not load, the heat map's legend and the value under the
// pointer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "base/file_stream.h"
#include "imagefinder/finder_io.h"
#include "imagefinder/image_file.h"
#include "imagefinder/matching.h"
#include "viewer/search.h"
#include "viewer/advice.h"
#include "viewer/input.h"
#include "viewer/words.h"
#include "tests/unit/imagefinder/image_fixtures.h"
#include "tests/unit/viewer/scene_support.h"
#include "tests/unit/test_support.h"

using namespace imagefinder;
using namespace imagefinder::viewer;
using scene_support::Noise;
using scene_support::WriteImage;
using testing_support::TempDir;

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (;;) {
    const size_t end = text.find("\r\n", from);
    lines.push_back(text.substr(from, end == std::string::npos ? std::string::npos : end - from));
    if (end == std::string::npos) return lines;
    from = end + 2;
  }
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A placement as the texts write it: "(x, y)".
std::string At(int x, int y) {
  std::string text = "(";
  text += std::to_string(x);
  text += ", ";
  text += std::to_string(y);
  return text + ")";
}

// The reference ranking, written plainly: the score map of one
// cv::matchTemplate call, and then, as often as wanted, the best cell in
// reading order (strictly better replaces) among those whose template
// rectangle overlaps that of no placement taken before.
struct Ranked {
  int x, y;
  float value;
};
std::vector<Ranked> ReferenceRanking(const cv::Mat& image, const cv::Mat& templ, int method_no, size_t count) {
  const int code = method_no == 1 ? cv::TM_SQDIFF_NORMED : method_no == 3 ? cv::TM_CCOEFF : cv::TM_CCORR_NORMED;
  const bool lower = method_no == 1;
  cv::Mat map;
  cv::matchTemplate(image, templ, map, code);
  std::vector<Ranked> taken;
  while (taken.size() < count) {
    bool any = false;
    Ranked best{0, 0, 0};
    for (int y = 0; y < map.rows; ++y) {
      for (int x = 0; x < map.cols; ++x) {
        bool near = false;
        for (const Ranked& t : taken) near = near || (std::abs(x - t.x) < templ.cols && std::abs(y - t.y) < templ.rows);
        if (near) continue;
        const float v = map.at<float>(y, x);
        if (!any || (lower ? v < best.value : v > best.value)) best = {x, y, v};
        any = true;
      }
    }
    if (!any) break;
    taken.push_back(best);
  }
  return taken;
}

// Pixseek's scoring of a value, written out: margin over 20 for squared
// difference, over 80 for correlation, 0 for the coefficient.
int32_t ReferenceScore(int method_no, double value) {
  if (method_no == 1) return 20 - RoundPercent(value);
  if (method_no == 3) return 0;
  return RoundPercent(value) - 80;
}

// The warning's rule, written out on the placements: a runner-up found at
// the current T, or at most 5 points below the best; never for a best
// placement that is not convincing.
bool ReferenceWarns(const std::vector<Placement>& p, bool convincing) {
  if (!convincing) return false;
  for (size_t i = 1; i < p.size(); ++i) {
    // A place that does not look like the template is no risk.
    if (p[i].Likeness && *p[i].Likeness < 0.6) continue;
    if (p[i].Found || p[0].Score - p[i].Score <= 5) return true;
  }
  return false;
}

// Scenes of a noisy screen with copies of a button, the first exact, the
// rest exact or altered by noise of the given amplitude.
struct Scene {
  const char* name;
  int copies;
  int alter;           // amplitude of the noise on the copies after the first
  bool fits_nowhere;   // the template is a pattern that is not in the screen
  // A smooth screen, the template cut from it: neighbouring placements score
  // alike, so the runner-ups crowd the edge of the best's neighbourhood.
  bool smooth = false;
};

class RunnerUps : public ::testing::Test {
 protected:
  static constexpr int kW = 14, kH = 10;
  // Places for the copies, far enough apart that none overlaps another.
  static cv::Point Spot(int i) { return {10 + (i % 4) * 38, 8 + (i / 4) * 30 + (i % 2) * 3}; }

  void Make(const Scene& s, uint64_t seed) {
    screen_ = Noise(80, 170, CV_8UC3, 60, 200, seed);
    const cv::Mat button = Noise(kH, kW, CV_8UC3, 0, 256, seed + 1);
    for (int i = 0; i < s.copies; ++i) {
      cv::Mat copy = button.clone();
      if (i > 0 && s.alter > 0) {
        cv::Mat noise = Noise(kH, kW, CV_16SC3, -s.alter, s.alter + 1, seed + 10 + i);
        cv::Mat wide;
        copy.convertTo(wide, CV_16SC3);
        wide += noise;
        wide.convertTo(copy, CV_8UC3);  // saturates
      }
      copy.copyTo(screen_(cv::Rect(Spot(i), cv::Size(kW, kH))));
    }
    templ_ = s.fits_nowhere ? Noise(kH, kW, CV_8UC3, 0, 256, seed + 99) : button;
    if (s.smooth) {
      cv::GaussianBlur(Noise(80, 170, CV_8UC3, 0, 256, seed), screen_, cv::Size(0, 0), 12);
      templ_ = screen_(cv::Rect(Spot(5), cv::Size(kW, kH))).clone();
    }
    WriteImage(dir_.File("screen.png"), screen_);
    WriteImage(dir_.File("button.png"), templ_);
  }

  SearchOutcome Run(int method, int32_t t) {
    return RunSearch({dir_.File("button.png"), dir_.File("screen.png"), nullptr, method, t});
  }

  TempDir dir_;
  cv::Mat screen_, templ_;
};

TEST_F(RunnerUps, RanksPositionsAndValuesAreThoseOfTheScoreMap) {
  const Scene scenes[] = {
      {"two exact", 2, 0, false},  {"two altered", 2, 25, false}, {"three exact", 3, 0, false},
      {"three altered", 3, 40, false}, {"five exact", 5, 0, false}, {"five altered", 5, 15, false},
      {"one and noise", 1, 0, false}, {"fits nowhere", 0, 0, true},   {"smooth", 0, 0, false, true},
  };
  uint64_t seed = 100;
  for (const Scene& s : scenes) {
    Make(s, seed += 10);
    for (int method : {1, 2, 3}) {
      SCOPED_TRACE(std::string(s.name) + ", method " + std::to_string(method));
      const SearchOutcome o = Run(method, 0);
      ASSERT_EQ(o.Match.Status, MatchStatus::Matched);
      const std::vector<Ranked> ref = ReferenceRanking(screen_, templ_, method, 1 + kMaxRunnerUps);
      ASSERT_EQ(o.Placements.size(), ref.size());
      for (size_t i = 0; i < ref.size(); ++i) {
        const Placement& p = o.Placements[i];
        EXPECT_EQ(p.Rank, static_cast<int>(i) + 1);
        EXPECT_EQ(p.X, ref[i].x) << "rank " << i + 1;
        EXPECT_EQ(p.Y, ref[i].y) << "rank " << i + 1;
        EXPECT_EQ(p.Value, static_cast<double>(ref[i].value)) << "rank " << i + 1;
        EXPECT_EQ(p.Score, ReferenceScore(method, ref[i].value)) << "rank " << i + 1;
        EXPECT_EQ(p.Found, p.Score >= 0) << "rank " << i + 1;
        // The pointer over a listed placement reads the same.
        const auto at = PlacementAt(o, p.X, p.Y);
        ASSERT_TRUE(at);
        EXPECT_EQ(at->Rank, p.Rank);
        EXPECT_EQ(at->Score, p.Score);
      }
      // The best is the finder's own placement and verdict.
      EXPECT_EQ(o.Placements[0].X, o.Match.Outputs.MatchX);
      EXPECT_EQ(o.Placements[0].Y, o.Match.Outputs.MatchY);
      EXPECT_EQ(o.Placements[0].Score, o.Match.Score);
      EXPECT_EQ(o.Placements[0].Found, o.Match.Outputs.Found);
      // The normalised methods find every copy first (exact or mildly
      // altered), in some order.
      if (method != 3 && s.alter <= 25) {
        std::set<std::pair<int, int>> copies, first;
        for (int i = 0; i < s.copies; ++i) copies.insert({Spot(i).x, Spot(i).y});
        for (int i = 0; i < s.copies; ++i) first.insert({o.Placements[i].X, o.Placements[i].Y});
        EXPECT_EQ(first, copies);
      }
      // One line per placement, best first.
      const std::vector<std::string> lines = Lines(PlacementsText(o));
      ASSERT_EQ(lines.size(), o.Placements.size());
      for (size_t i = 0; i < lines.size(); ++i) {
        const Placement& p = o.Placements[i];
        EXPECT_EQ(lines[i].rfind(std::to_string(i + 1) + " 位", 0), 0u) << lines[i];
        EXPECT_TRUE(Contains(lines[i], At(p.X, p.Y))) << lines[i];
        EXPECT_TRUE(Contains(lines[i], "スコア " + std::to_string(p.Score) + "　" + (p.Found ? "見つかる" : "見つからない")))
            << lines[i];
      }
    }
  }
}

TEST_F(RunnerUps, TheWarningAppearsExactlyWhenTheRuleSaysAndItsTIsolatesTheBest) {
  const Scene scenes[] = {
      {"two exact", 2, 0, false},      {"two altered", 2, 30, false}, {"three altered", 3, 60, false},
      {"five altered", 5, 45, false},  {"one and noise", 1, 0, false}, {"fits nowhere", 0, 0, true},
  };
  int warned = 0, quiet = 0;
  uint64_t seed = 500;
  for (const Scene& s : scenes) {
    Make(s, seed += 10);
    for (int method : {1, 2, 3}) {
      for (int32_t t : {-60, -20, 0, 10, 20}) {
        SCOPED_TRACE(std::string(s.name) + ", method " + std::to_string(method) + ", T " + std::to_string(t));
        const SearchOutcome o = Run(method, t);
        const bool expected = ReferenceWarns(o.Placements, JudgeBestPlacement(o).Convincing);
        // A pattern that is not in the screen is never a convincing match.
        if (s.fits_nowhere) {
          EXPECT_FALSE(JudgeBestPlacement(o).Convincing);
        }
        const std::string warning = AmbiguityWarning(o);
        EXPECT_EQ(!warning.empty(), expected) << warning;
        (expected ? warned : quiet)++;
        if (warning.empty()) continue;
        EXPECT_EQ(warning.rfind("注意：マクロが別の場所を見つけるおそれがあります", 0), 0u);
        const AmbiguityVerdict a = Ambiguity(o);
        ASSERT_TRUE(a.Rival);
        EXPECT_TRUE(Contains(warning, At(a.Rival->X, a.Rival->Y)));
        if (method == 3) {
          EXPECT_FALSE(a.OnlyBestFrom);
          EXPECT_TRUE(Contains(warning, "方式 3 にはしきい値がない"));
          continue;
        }
        // The T offered finds the best and no runner-up; one below it finds
        // a runner-up too or finds nothing.
        int32_t highest = INT32_MIN;
        for (size_t i = 1; i < o.Placements.size(); ++i) highest = std::max(highest, o.Placements[i].Score);
        if (highest >= o.Placements[0].Score) {
          EXPECT_FALSE(a.OnlyBestFrom);
          EXPECT_TRUE(Contains(warning, "最良の位置だけが見つかる T はありません"));
          continue;
        }
        ASSERT_TRUE(a.OnlyBestFrom);
        EXPECT_EQ(*a.OnlyBestFrom, highest + 1);
        EXPECT_EQ(a.OnlyBestTo, o.Placements[0].Score);
        const SearchOutcome isolated = Run(method, *a.OnlyBestFrom);
        EXPECT_TRUE(isolated.Placements[0].Found);
        for (size_t i = 1; i < isolated.Placements.size(); ++i) EXPECT_FALSE(isolated.Placements[i].Found);
        // One T, the middle of the range (rounded up), away from its lower
        // end, which lies just above a runner-up's score.
        const int32_t middle = *a.OnlyBestFrom + (a.OnlyBestTo - *a.OnlyBestFrom + 1) / 2;
        EXPECT_TRUE(Contains(warning, "T = " + std::to_string(middle) + " にすると最良の位置だけが見つかります")) << warning;
        EXPECT_TRUE(Run(method, middle).Placements[0].Found);
      }
    }
  }
  // The scenes exercise both sides of the rule.
  EXPECT_GT(warned, 0);
  EXPECT_GT(quiet, 0);
}

// The rule on placements made by hand, at its edges.
TEST(AmbiguityWarning, TheRuleAtItsEdges) {
  struct Case {
    int method;
    std::vector<double> values;  // the best first
    int32_t t;
    bool warns;
    std::optional<std::pair<int32_t, int32_t>> only_best;
  };
  const Case cases[] = {
      // Squared difference, scores 20 - percent: 20 and 15 are 5 apart.
      {1, {0.0, 0.05}, 100, true, std::pair{16, 20}},
      {1, {0.0, 0.06}, 100, false, std::nullopt},
      // 20 and 5: the runner-up is found at T 5, not at T 6.
      {1, {0.0, 0.15}, 5, true, std::pair{6, 20}},
      {1, {0.0, 0.15}, 6, false, std::nullopt},
      // A tie leaves no T.
      {2, {0.97, 0.97}, 0, true, std::nullopt},
      // The best not found itself, a runner-up 5 below.
      {2, {0.70, 0.65}, 0, true, std::pair{-14, -10}},
      // Only the third qualifies.
      {2, {0.99, 0.50, 0.95}, 0, true, std::pair{16, 19}},
      {2, {0.99}, 0, false, std::nullopt},
      // Method 3 finds every placement.
      {3, {9000.0, 10.0}, 0, true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("method " + std::to_string(c.method) + ", T " + std::to_string(c.t) + ", values " +
                 std::to_string(c.values.size()));
    SearchOutcome o;
    o.Job.MethodNo = c.method;
    o.Job.ThresholdOffset = c.t;
    o.Match.Status = MatchStatus::Matched;
    o.Match.MinValue = c.method == 1 ? c.values[0] : -0.5;
    o.Match.MaxValue = c.method == 1 ? 1.0 : c.values[0];
    for (size_t i = 0; i < c.values.size(); ++i) {
      const int x = 50 * static_cast<int>(i) + 7;
      const Verdict v = JudgePlacement(o.Match, MethodFromNumber(c.method), c.values[i], x, 3, c.t);
      o.Placements.push_back({static_cast<int>(i) + 1, x, 3, c.values[i], v.Score, v.Found});
    }
    const AmbiguityVerdict a = Ambiguity(o);
    EXPECT_EQ(a.Rival.has_value(), c.warns);
    EXPECT_EQ(!AmbiguityWarning(o).empty(), c.warns);
    if (c.warns && c.only_best) {
      ASSERT_TRUE(a.OnlyBestFrom);
      EXPECT_EQ(*a.OnlyBestFrom, c.only_best->first);
      EXPECT_EQ(a.OnlyBestTo, c.only_best->second);
    } else if (c.warns) {
      EXPECT_FALSE(a.OnlyBestFrom);
    }
  }
  // A map that rules 1 to 3 reject finds nothing anywhere: no warning.
  SearchOutcome flat;
  flat.Job.MethodNo = 2;
  flat.Match.Status = MatchStatus::Matched;
  flat.Match.MinValue = flat.Match.MaxValue = 1.0;
  flat.Placements = {{1, 0, 0, 1.0, -1, false}, {2, 20, 0, 1.0, -1, false}};
  EXPECT_EQ(AmbiguityWarning(flat), "");
}

TEST(JudgePlacement, TheValueStandsInForTheExtremeTheMethodReads) {
  MatchResult m;
  m.MinValue = 0.0;
  m.MaxValue = 1.0;
  const struct {
    MatchMethod method;
    double value;
    int x, y;
    int32_t t;
    int32_t score;
    bool found;
    int rule;
  } cases[] = {
      {MatchMethod::SqDiffNormed, 0.07, 4, 4, 10, 13, true, 4},
      {MatchMethod::SqDiffNormed, 0.07, 4, 4, 14, 13, false, 4},
      // At (0, 0) with the map's extremes 0 and 1, rule 1 rejects any value
      // that keeps them.
      {MatchMethod::SqDiffNormed, 0.0, 0, 0, 0, -1, false, 1},
      {MatchMethod::CCorrNormed, 1.0, 0, 0, 0, -1, false, 1},
      {MatchMethod::CCorrNormed, 0.93, 0, 0, 0, 13, true, 5},
      {MatchMethod::CCoeff, 5000.0, 8, 1, 99, 0, true, 6},
  };
  for (const auto& c : cases) {
    const Verdict v = JudgePlacement(m, c.method, c.value, c.x, c.y, c.t);
    EXPECT_EQ(v.Score, c.score) << c.value;
    EXPECT_EQ(v.Found, c.found) << c.value;
    EXPECT_EQ(v.Rule, c.rule) << c.value;
  }
}

class MethodFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // Method 3 is drawn to contrast: the same pattern with three times the
    // contrast elsewhere outscores the exact copy under the coefficient,
    // while the normalised methods find the copy.
    const cv::Mat pattern = Noise(10, 12, CV_8UC1, 110, 146, 7);
    cv::Mat loud;
    pattern.convertTo(loud, CV_8U, 3.0, -2.0 * 128);
    cv::Mat screen = Noise(70, 100, CV_8UC1, 120, 136, 8);
    pattern.copyTo(screen(cv::Rect(15, 40, 12, 10)));
    loud.copyTo(screen(cv::Rect(70, 9, 12, 10)));
    WriteImage(F("contrast.png"), screen);
    WriteImage(F("pattern.png"), pattern);
    cv::Mat plain = Noise(70, 100, CV_8UC1, 120, 136, 9);
    pattern.copyTo(plain(cv::Rect(33, 21, 12, 10)));
    WriteImage(F("plain.png"), plain);
    WriteImage(F("colour.png"), Noise(70, 100, CV_8UC3, 0, 256, 10));
  }
  std::string F(const std::string& name) const { return dir_.File(name); }
  TempDir dir_;
};

TEST_F(MethodFiles, EachMethodsLineIsPixseeksAndMethod3SaysWhetherItWentElsewhere) {
  const struct {
    const char* templ;
    const char* image;
    int32_t method_no;
    int32_t t;
    int method3_differs;  // 1 differs, 0 the same place, -1 nothing to compare
  } cases[] = {
      {"pattern.png", "contrast.png", 1, 0, 1},
      {"pattern.png", "contrast.png", 3, 5, 1},
      {"pattern.png", "plain.png", 0, -3, 0},
      {"pattern.png", "missing.png", 2, 0, -1},
      {"pattern.png", "colour.png", 1, 0, -1},  // grey against colour: refused
      {"colour.png", "pattern.png", 2, 0, -1},  // larger template
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.templ) + " in " + c.image + ", method " + std::to_string(c.method_no));
    const SearchOutcome o = RunSearch({F(c.templ), F(c.image), nullptr, c.method_no, c.t});
    for (int choice = 1; choice <= 3; ++choice) {
      MatchOutputs out;
      const int32_t score = ImgSearch(F(c.templ), F(c.image), choice, c.t, out);
      EXPECT_EQ(o.MethodLines[choice - 1], ResultLine(score, out)) << choice;
      EXPECT_EQ(o.MethodPlacements[choice - 1].MatchX, out.MatchX) << choice;
      EXPECT_EQ(o.MethodPlacements[choice - 1].MatchY, out.MatchY) << choice;
    }
    // The selected method's line is the one the viewer publishes.
    EXPECT_EQ(o.MethodLines[MethodChoice(c.method_no) - 1], o.ResultLine);
    // One line per method (after a verdict each with a line of detail under
    // it, and the recommendation last).
    std::vector<std::string> table;
    for (const std::string& line : Lines(MethodTableText(o, MethodChoice(c.method_no))))
      if (line.rfind("●", 0) == 0 || line.rfind("○", 0) == 0) table.push_back(line);
    ASSERT_EQ(table.size(), 3u);
    for (int choice = 1; choice <= 3; ++choice) {
      const std::string& line = table[choice - 1];
      EXPECT_EQ(line.rfind(choice == MethodChoice(c.method_no) ? "●" : "○", 0), 0u) << line;
      EXPECT_TRUE(Contains(line, "方式 " + std::to_string(choice) + "（" + MethodName(choice) + "）"));
      // The line ends with the result line, for a reader to cut out.
      const std::string& result = o.MethodLines[choice - 1];
      EXPECT_EQ(line.substr(line.size() - result.size()), result);
    }
    // Only for a search that reached a verdict.
    const std::string note = Method3Note(o);
    EXPECT_EQ(note.empty(), c.method3_differs == -1) << note;
    if (note.empty()) continue;
    EXPECT_EQ(note.rfind("方式 3 は T に関係なく常に「見つかった」と答え", 0), 0u) << note;
    EXPECT_EQ(Contains(note, "ここでは違います"), c.method3_differs == 1) << note;
    EXPECT_EQ(Contains(note, "ここでは同じ場所"), c.method3_differs == 0) << note;
  }
  // The contrast scene's places, named in the note.
  // What to do only while method 3 is selected: the method to use instead.
  const SearchOutcome o = RunSearch({F("pattern.png"), F("contrast.png"), nullptr, 1, 0});
  EXPECT_TRUE(Contains(Method3Note(o), "ここでは違います：方式 3 は (70,9)、方式 1 は (15,40)、方式 2 は (15,40)。"))
      << Method3Note(o);
  EXPECT_FALSE(Contains(Method3Note(o), "を使ってください")) << Method3Note(o);
  const SearchOutcome third = RunSearch({F("pattern.png"), F("contrast.png"), nullptr, 3, 0});
  const int recommended = RecommendedMethod(third, 3);
  ASSERT_NE(recommended, 0);
  EXPECT_TRUE(Contains(Method3Note(third), "方式 " + std::to_string(recommended) + "（おすすめ）を使ってください。"))
      << Method3Note(third);
}

TEST_F(MethodFiles, LegendHoverAndTheTemplatesPicture) {
  for (int method : {1, 2, 3}) {
    const SearchOutcome o = RunSearch({F("pattern.png"), F("plain.png"), nullptr, method, 0});
    const Legend l = HeatLegend(o);
    // The better end is the map's best value; the worse end the percentile.
    const HeatScale scale = HeatScaleOf(o.Match.ScoreMap, MethodFromNumber(method));
    EXPECT_EQ(method == 1 ? l.Min : l.Max, method == 1 ? o.Match.MinValue : o.Match.MaxValue);
    EXPECT_EQ(method == 1 ? l.Max : l.Min, scale.Worse);
    EXPECT_LT(l.Min, l.Max);
    EXPECT_EQ(l.LowerIsBetter, method == 1);
    EXPECT_TRUE(l.FromPercentile);
    EXPECT_EQ(l.Text.rfind("色：上位 10 % の境 ", 0), 0u) << l.Text;
    EXPECT_TRUE(Contains(l.Text, method == 1 ? "（低いほど一致）" : "（高いほど一致）")) << l.Text;

    // The map's corners are in reach, one past them is not.
    const int last_x = 100 - 12, last_y = 70 - 10;
    EXPECT_TRUE(PlacementAt(o, 0, 0));
    EXPECT_TRUE(PlacementAt(o, last_x, last_y));
    for (const auto& [x, y] : {std::pair{last_x + 1, 0}, {0, last_y + 1}, {-1, 5}, {5, -1}}) {
      EXPECT_FALSE(PlacementAt(o, x, y)) << x << "," << y;
      EXPECT_EQ(HoverText(o, x, y), "") << x << "," << y;
    }
    const auto best = PlacementAt(o, 33, 21);
    ASSERT_TRUE(best);
    EXPECT_EQ(best->Rank, 1);
    EXPECT_EQ(best->Score, o.Match.Score);
    const std::string hover = HoverText(o, 33, 21);
    EXPECT_EQ(hover.rfind("(33, 21)　マップの値 ", 0), 0u) << hover;
    EXPECT_TRUE(Contains(hover, "スコア " + std::to_string(o.Match.Score) + "　")) << hover;
    EXPECT_TRUE(Contains(hover, "（1 位）")) << hover;
    const auto other = PlacementAt(o, 1, 2);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->Rank, 0);
    EXPECT_EQ(other->Value, static_cast<double>(o.Match.ScoreMap.at<float>(2, 1)));
    EXPECT_TRUE(Contains(HoverText(o, 1, 2), "(1, 2)　マップの値 ")) << HoverText(o, 1, 2);

    ASSERT_EQ(o.TemplatePicture.type(), CV_8UC4);
    EXPECT_EQ(o.TemplatePicture.size(), cv::Size(12, 10));
  }
  // Without the advice the outcome is as lean as before it.
  SearchJob job{F("pattern.png"), F("plain.png"), nullptr, 2, 0};
  job.Advice = false;
  const SearchOutcome lean = RunSearch(job);
  EXPECT_TRUE(lean.Placements.empty());
  EXPECT_TRUE(lean.Match.ScoreMap.empty());
  EXPECT_TRUE(lean.TemplatePicture.empty());
  EXPECT_FALSE(PlacementAt(lean, 0, 0));
  // Nothing loaded, nothing to explain.
  const SearchOutcome none = RunSearch({F("missing.png"), F("plain.png"), nullptr, 2, 0});
  EXPECT_EQ(HeatLegend(none).Text, "");
  EXPECT_TRUE(none.Placements.empty());
  EXPECT_TRUE(none.TemplatePicture.empty());
}

// A BMP header declaring width by height pixels of 24 bits, followed by
// only a few bytes of them.
std::string BmpHeader(uint32_t width, uint32_t height) {
  using image_fixtures::detail::Put16LittleEndian;
  using image_fixtures::detail::Put32LittleEndian;
  std::string bmp = "BM";
  Put32LittleEndian(bmp, 54 + 64);
  Put32LittleEndian(bmp, 0);
  Put32LittleEndian(bmp, 54);
  Put32LittleEndian(bmp, 40);
  Put32LittleEndian(bmp, width);
  Put32LittleEndian(bmp, height);
  Put16LittleEndian(bmp, 1);
  Put16LittleEndian(bmp, 24);
  for (int i = 0; i < 6; ++i) Put32LittleEndian(bmp, 0);
  return bmp + std::string(64, '\x40');
}

TEST(LoadReasons, EachFileSaysWhyItDidNotLoad) {
  TempDir dir;
  auto file = [&](const std::string& name, const std::string& bytes) {
    testing_support::WriteFile(dir.File(name), bytes);
    return dir.File(name);
  };
  std::vector<uchar> png8, png16, jpeg;
  ASSERT_TRUE(cv::imencode(".png", Noise(6, 8, CV_8UC3, 0, 256, 1), png8));
  ASSERT_TRUE(cv::imencode(".png", Noise(6, 8, CV_16UC3, 0, 65536, 2), png16));
  ASSERT_TRUE(cv::imencode(".jpg", Noise(16, 16, CV_8UC3, 0, 256, 3), jpeg));
  const std::string good(png8.begin(), png8.end());
  const std::string jpeg_bytes(jpeg.begin(), jpeg.end());
  // The other image of each search: one to search in, one to search for.
  const std::string screen = dir.File("screen.png");
  WriteImage(screen, Noise(40, 50, CV_8UC3, 0, 256, 4));
  const std::string tiny = dir.File("tiny.png");
  WriteImage(tiny, Noise(3, 3, CV_8UC3, 0, 256, 5));

  const struct {
    std::string path;
    LoadReason reason;
  } cases[] = {
      {file("good.png", good), LoadReason::None},
      {dir.File("missing.png"), LoadReason::Missing},
      {dir.Folder() + "a folder.png", LoadReason::Missing},
      {"", LoadReason::Missing},
      {file("notes.txt", "not an image at all\n"), LoadReason::Unsupported},
      {file("anim.gif", "GIF89a\x08\x00\x06\x00\x80\x00\x00"), LoadReason::Unsupported},
      {file("deep.png", std::string(png16.begin(), png16.end())), LoadReason::SixteenBit},
      {file("empty.png", ""), LoadReason::Empty},
      {file("cut.png", good.substr(0, good.size() / 2)), LoadReason::Damaged},
      {file("garbage.png", good.substr(0, 8) + testing_support::PatternBytes(200)), LoadReason::Damaged},
      {file("cut.jpg", jpeg_bytes.substr(0, 20)), LoadReason::Damaged},
      {file("header.bmp", "BM" + testing_support::PatternBytes(30)), LoadReason::Damaged},
      // Names in other scripts reach the file system and the texts whole.
      {dir.File("見つからないボタン.png"), LoadReason::Missing},
      {file("壊れたボタン.png", good.substr(0, 40)), LoadReason::Damaged},
      // 40000 × 30000 pixels: beyond the decoders' limit of 2^30.
      {file("huge.bmp", BmpHeader(40000, 30000)), LoadReason::TooLarge},
  };
  std::filesystem::create_directory(base::PathFromUtf8(dir.Folder() + "a folder.png"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    LoadReason reason = LoadReason::Damaged;
    const cv::Mat image = LoadImageFileWithReason(c.path, reason);
    EXPECT_EQ(reason, c.reason);
    // The image is the finder's own, loaded or not.
    const cv::Mat finders = LoadImageFile(c.path);
    ASSERT_EQ(image.empty(), finders.empty());
    if (!image.empty()) {
      EXPECT_EQ(cv::norm(image, finders, cv::NORM_INF), 0.0);
    }

    const std::string text = LoadFailureText(c.reason, c.path);
    EXPECT_EQ(text.empty(), c.reason == LoadReason::None);
    if (!c.path.empty() && !text.empty()) {
      EXPECT_TRUE(Contains(text, "「" + c.path + "」")) << text;
    }

    // As template and as search image: the reason travels with the outcome
    // and the result lines stay those of a failed load.
    const SearchOutcome as_templ = RunSearch({c.path, screen, nullptr, 1, 0});
    const SearchOutcome as_image = RunSearch({tiny, c.path, nullptr, 1, 0});
    EXPECT_EQ(as_templ.TemplateReason, c.reason);
    EXPECT_EQ(as_image.ImageReason, c.reason);
    EXPECT_EQ(as_image.TemplateReason, LoadReason::None);
    if (c.reason == LoadReason::None) continue;
    for (const SearchOutcome* o : {&as_templ, &as_image}) {
      EXPECT_EQ(o->ResultLine, "-1,0,0,0,0,false");
      for (const std::string& line : o->MethodLines) EXPECT_EQ(line, "-1,0,0,0,0,false");
      // A 16-bit image was read; it is the pair that cannot be matched.
      const std::string range = RangeText(*o);
      if (c.reason == LoadReason::SixteenBit) {
        EXPECT_TRUE(Contains(range, "は読み込めましたが照合できません：16 ビットの画像です。\r\n8 ビット")) << range;
      } else {
        EXPECT_EQ(range.rfind("画像を読み込めません：", 0), 0u) << range;
      }
      if (c.reason == LoadReason::Empty) {
        EXPECT_TRUE(Contains(range, "0 バイトの空のファイルです")) << range;
      }
      // What to do follows on its own line.
      EXPECT_EQ(Lines(range).size(), 2u) << range;
      if (!c.path.empty()) {
        EXPECT_TRUE(Contains(range, "「" + c.path + "」")) << range;
      }
    }
  }
}

#ifdef _WIN32
TEST(LoadReasons, AFileThatAnotherProgramHoldsIsUnreadableNotMissing) {
  TempDir dir;
  std::vector<uchar> png;
  ASSERT_TRUE(cv::imencode(".png", Noise(6, 8, CV_8UC3, 0, 256, 1), png));
  const std::string path = dir.File("held.png");
  testing_support::WriteFile(path, std::string(png.begin(), png.end()));
  const base::FileStream held = base::FileStream::OpenRead(path, base::Share::DenyAll);
  LoadReason reason = LoadReason::None;
  EXPECT_TRUE(LoadImageFileWithReason(path, reason).empty());
  EXPECT_EQ(reason, LoadReason::Unreadable);
}
#endif

}  // namespace
