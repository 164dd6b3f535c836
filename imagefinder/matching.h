#pragma once
// Template matching for the image finder: where in a search image does a
// smaller template fit best, and is that fit good enough to count as found?
//
// ImgSearch loads both images and hands them to MatchImages, which matches the
// whole image at full resolution (on every core, with the score map of one
// pass: banded_match.h), reads the extremes of the score map and hands them
// to JudgeMatch, which turns them into a Score and a verdict by a fixed
// chain of rules. JudgeMatch is a pure
// function of its arguments, so the rules can be checked on exact values.

#include <cstdint>
#include <string>

#include <opencv2/core/mat.hpp>

namespace imagefinder {

// The three matching methods, numbered as OpenCV numbers them.
enum class MatchMethod : int32_t {
  SqDiffNormed = 1,  // normalised squared difference; lower is better
  CCorrNormed = 3,   // normalised cross-correlation; higher is better
  CCoeff = 4,        // correlation coefficient, not normalised; higher is better
};

// The caller's method number: 1, 2 and 3 select the methods above in that
// order; every other number, 0 and negatives included, selects CCorrNormed.
MatchMethod MethodFromNumber(int32_t MethodNo);

// A score-map value in hundredths: v * 100 rounded to a double, plus 0.5,
// truncated toward zero (so -0.9 gives -89). Values beyond the 32-bit range
// saturate at its ends; a value that is not a number gives 0.
int32_t RoundPercent(double v);

struct Verdict {
  int32_t Score;
  bool Found;
  // The rule below that decided (1 to 6), or 0 for a value that is not a
  // number.
  int Rule = 0;
};

// The verdict on a score map, from its smallest and largest values, the best
// placement (the minimum's location for SqDiffNormed, the maximum's
// otherwise) and the threshold offset T. The first rule that holds decides:
//   1. placement (0, 0), MinValue exactly 0.0 and MaxValue exactly 1.0: -1, not found
//   2. MinValue and MaxValue both exactly 1.0:                          -1, not found
//   3. RoundPercent(MinValue) <= -90 and MaxValue exactly 1.0:           -1, not found
//   4. SqDiffNormed: Score 20 - RoundPercent(MinValue)
//   5. CCorrNormed:  Score RoundPercent(MaxValue) - 80
//   6. CCoeff:       Score 0, found
// In rules 4 and 5 the template counts as found exactly when Score >= T; the
// comparison is exact for every T (no 32-bit overflow), and a Score beyond
// the 32-bit range saturates. A value that is not a number gives -1, not
// found, before any rule.
Verdict JudgeMatch(MatchMethod method, double MinValue, double MaxValue, int32_t MatchX, int32_t MatchY,
                   int32_t ThresholdOffset);

// Where the template fits best and how big it is. ImgSearch never reads
// Found; the caller clears it beforehand.
struct MatchOutputs {
  int32_t MatchX = 0;
  int32_t MatchY = 0;
  int32_t TemplateWidth = 0;
  int32_t TemplateHeight = 0;
  bool Found = false;
};

// Why a match reached no verdict.
enum class MatchStatus {
  Matched,         // JudgeMatch decided
  TemplateLarger,  // the template does not fit inside the search image
  Refused,         // matching raised: depths or channel counts differ, a depth
                   // that it refuses, no memory for the score map
};

// Everything one match tells: the Score and the outputs of ImgSearch, and
// what they were made from.
struct MatchResult {
  int32_t Score = -1;
  MatchOutputs Outputs;
  MatchStatus Status = MatchStatus::Refused;
  // The extremes of the score map, -9999.0 until it has been searched.
  double MinValue = -9999.0;
  double MaxValue = -9999.0;
  // The rule of JudgeMatch that decided; 0 without a verdict.
  int Rule = 0;
  // The score map (32-bit float, one cell per placement of the template's
  // top-left corner); empty without a verdict.
  cv::Mat ScoreMap;
};

// Matches a template against a search image already in memory, as ImgSearch
// does after loading: the whole image at full resolution, with the score map
// of one pass (banded_match.h), then the verdict of JudgeMatch. Without a
// verdict the Score is -1, the outputs are all 0 and false. Raises nothing.
MatchResult MatchImages(const cv::Mat& image, const cv::Mat& templ, int32_t MethodNo, int32_t ThresholdOffset);

// Loads the images (UTF-8 paths; BMP, PNG and JPEG, each in the layout that
// its file stores, as image_file.h tells: its own depth, grey as one channel
// and colour as three, no orientation tag applied), matches the template
// against the whole search image and returns the Score of JudgeMatch, writing the
// placement, the template's size and the verdict into out.
//
// When either image cannot be loaded, or the images cannot be matched (the
// template is larger than the search image in either direction, the depths
// or channel counts differ, or the depth is one that matching refuses), it
// returns -1 with the placement and the size 0 and leaves Found alone.
// Nothing is raised and nothing is printed; every image is released before
// the call returns. The call keeps no state between calls.
int32_t ImgSearch(const std::string& TemplatePath, const std::string& ImagePath, int32_t MethodNo,
                  int32_t ThresholdOffset, MatchOutputs& out);

}  // namespace imagefinder
