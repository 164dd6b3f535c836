// The rules that turn a score map's extremes into a Score and a verdict,
// checked on exact values.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "imagefinder/matching.h"

using imagefinder::JudgeMatch;
using imagefinder::MatchMethod;
using imagefinder::MethodFromNumber;
using imagefinder::RoundPercent;

namespace {

// The ends of the 32-bit range serve both as extreme offsets and as the values that results
// saturate to.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

TEST(RoundPercent, RoundsHalfUpThenTruncatesTowardZero) {
  const struct {
    double v;
    int32_t expected;
  } cases[] = {
      {0.195, 20},  {0.805, 81},  {0.8, 80},     {0.7999999, 80}, {0.994999, 99}, {0.995, 100},
      {-0.01, 0},   {-0.9, -89},  {-0.905, -90}, {0.0, 0},        {1.0, 100},     {0.2, 20},
      {0.21, 21},   {0.85, 85},   {0.84, 84},    {0.7, 70},       {-0.004, 0},    {-0.006, 0},
      {-0.016, -1}, {1e10, kMax}, {-1e10, kMin}, {21474836.47, kMax},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundPercent(c.v), c.expected) << "v = " << c.v;
  // Converting an infinity or a NaN straight to an integer is undefined in C++, so these results
  // have to come from explicit handling: the infinities saturate and a NaN gives 0.
  EXPECT_EQ(RoundPercent(std::numeric_limits<double>::infinity()), kMax);
  EXPECT_EQ(RoundPercent(-std::numeric_limits<double>::infinity()), kMin);
  EXPECT_EQ(RoundPercent(std::nan("")), 0);
}

TEST(MethodFromNumber, OneTwoThreeSelectTheMethodsAndEveryOtherNumberCorrelation) {
  EXPECT_EQ(MethodFromNumber(1), MatchMethod::SqDiffNormed);
  EXPECT_EQ(MethodFromNumber(2), MatchMethod::CCorrNormed);
  EXPECT_EQ(MethodFromNumber(3), MatchMethod::CCoeff);
  for (int32_t n : {0, 4, -1, 5, kMin, kMax}) EXPECT_EQ(MethodFromNumber(n), MatchMethod::CCorrNormed) << n;
}

// The rows fill these fields by position. t and score are neighbours of the same type, so swapping
// them would still compile.
struct VerdictCase {
  const char* what;
  MatchMethod method;
  // The extremes of the score map. Squared difference is scored on the minimum and correlation on
  // the maximum; the other one matters only to rules 1 to 3.
  double min_value;
  double max_value;
  int32_t x;
  int32_t y;
  int32_t t;
  int32_t score;
  bool found;
};

constexpr auto kSq = MatchMethod::SqDiffNormed;
constexpr auto kCorr = MatchMethod::CCorrNormed;
constexpr auto kCoeff = MatchMethod::CCoeff;

// Squared difference scores 20 minus the rounded percentage: 0.21 gives 20 - 21 = -1 and misses T
// 0. Correlation scores the percentage minus 80: 0.84 gives 4 and misses T 5. Rows outside rule 1
// keep the placement away from (0, 0) so that rule 1 cannot interfere.
const VerdictCase kVerdictCases[] = {
    // Rule 4: squared difference against 20 - T.
    {"sq at the line", kSq, 0.2, 0.9, 5, 5, 0, 0, true},
    {"sq just past the line", kSq, 0.21, 0.9, 5, 5, 0, -1, false},
    {"sq perfect", kSq, 0.0, 0.9, 100, 40, 0, 20, true},
    {"sq stricter T", kSq, 0.05, 0.9, 5, 5, 15, 15, true},
    {"sq stricter T misses", kSq, 0.06, 0.9, 5, 5, 15, 14, false},
    {"sq looser T", kSq, 0.5, 0.9, 5, 5, -30, -30, true},
    // Rule 5: correlation against 80 + T.
    {"corr T 5 at the line", kCorr, 0.1, 0.85, 3, 4, 5, 5, true},
    {"corr T 5 below", kCorr, 0.1, 0.84, 3, 4, 5, 4, false},
    {"corr far below", kCorr, 0.1, 0.5, 3, 4, 5, -30, false},
    {"corr T -10", kCorr, 0.1, 0.70, 3, 4, -10, -10, true},
    {"corr perfect", kCorr, 0.3, 1.0, 3, 4, 0, 20, true},
    // Rule 6: no threshold.
    {"coeff unnormalised", kCoeff, -50000.0, 80000.0, 7, 9, 0, 0, true},
    {"coeff ignores T", kCoeff, -50000.0, 80000.0, 7, 9, kMax, 0, true},
    // Rule 1: placement (0, 0) with the extremes 0.0 and 1.0, whatever the method.
    {"rule 1 sq", kSq, 0.0, 1.0, 0, 0, 0, -1, false},
    {"rule 1 corr", kCorr, 0.0, 1.0, 0, 0, 0, -1, false},
    {"rule 1 coeff", kCoeff, 0.0, 1.0, 0, 0, 0, -1, false},
    {"rule 1 needs x 0", kSq, 0.0, 1.0, 1, 0, 0, 20, true},
    {"rule 1 needs y 0", kCorr, 0.0, 1.0, 0, 1, 0, 20, true},
    {"rule 1 needs min exactly 0", kSq, 1e-12, 1.0, 0, 0, 0, 20, true},
    {"rule 1 needs max exactly 1", kCorr, 0.0, 0.9999999, 0, 0, 0, 20, true},
    // Rule 2: a flat map of 1.0.
    {"rule 2 sq", kSq, 1.0, 1.0, 3, 3, 0, -1, false},
    {"rule 2 corr", kCorr, 1.0, 1.0, 3, 3, -100, -1, false},
    {"rule 2 coeff", kCoeff, 1.0, 1.0, 3, 3, 0, -1, false},
    // Rule 3: a minimum of -90 hundredths or less with a maximum of exactly 1.0.
    {"rule 3 coeff", kCoeff, -0.905, 1.0, 3, 3, 0, -1, false},
    {"rule 3 coeff far", kCoeff, -1e12, 1.0, 3, 3, 0, -1, false},
    {"rule 3 not at -89", kCoeff, -0.9, 1.0, 3, 3, 0, 0, true},
    {"rule 3 corr", kCorr, -0.95, 1.0, 3, 3, 0, -1, false},
    {"rule 3 needs max 1", kCoeff, -0.95, 2.0, 3, 3, 0, 0, true},
    // No 32-bit overflow in the thresholds: found exactly when Score >= T.
    {"T smallest sq", kSq, 0.1, 0.9, 3, 3, kMin, 10, true},
    {"T smallest corr", kCorr, 0.1, 0.5, 3, 3, kMin, -30, true},
    {"T largest corr", kCorr, 0.1, 1.0, 3, 3, kMax, 20, false},
    {"T largest sq", kSq, 0.0, 0.9, 3, 3, kMax, 20, false},
    {"score saturates", kSq, -1e12, 0.9, 3, 3, kMax, kMax, true},
    // A value that is not a number decides nothing.
    {"nan min", kSq, std::nan(""), 0.9, 3, 3, 0, -1, false},
    {"nan max", kCoeff, 0.0, std::nan(""), 3, 3, 0, -1, false},
};

// Rules 1 to 3 come before any threshold: a flat map of 1.0 is rejected with -1 even at T -100,
// which a score of -1 would otherwise reach. Rule 3 works on the rounded value, so -0.9 (-89)
// passes and -0.905 (-90) does not. In the saturating row, 20 minus the smallest integer does not
// fit into 32 bits and is held at kMax, which still reaches T kMax.
TEST(JudgeMatch, RulesApplyInOrderOnExactValues) {
  for (const auto& c : kVerdictCases) {
    const auto v = JudgeMatch(c.method, c.min_value, c.max_value, c.x, c.y, c.t);
    EXPECT_EQ(v.Score, c.score) << c.what;
    EXPECT_EQ(v.Found, c.found) << c.what;
  }
}

TEST(JudgeMatch, FoundExactlyWhenScoreReachesTheOffset) {
  // Across a sweep of values and offsets the two forms of the threshold agree.
  for (int t = -40; t <= 40; t += 3) {
    for (int h = -20; h <= 120; ++h) {
      // h / 100.0 is not always the exact decimal, and negative values round differently, so the
      // expectations below use RoundPercent(v) and not h.
      const double v = h / 100.0;
      // Placement (1, 1) keeps rule 1 out, and 0.5 as the other extreme keeps out rules 2 and 3. A
      // rejection by any of them would break the agreement being checked.
      const auto sq = JudgeMatch(MatchMethod::SqDiffNormed, v, 0.5, 1, 1, t);
      // 20 - p >= t and p <= 20 - t are the same condition: at T 5, 15 percent is found and 16 is
      // not.
      EXPECT_EQ(sq.Found, RoundPercent(v) <= 20 - t) << v << " " << t;
      EXPECT_EQ(sq.Found, sq.Score >= t);
      const auto corr = JudgeMatch(MatchMethod::CCorrNormed, 0.5, v, 1, 1, t);
      // The same for p - 80 >= t: at T 5, 85 percent is found and 84 is not.
      EXPECT_EQ(corr.Found, RoundPercent(v) >= 80 + t) << v << " " << t;
      EXPECT_EQ(corr.Found, corr.Score >= t);
    }
  }
}

}  // namespace
