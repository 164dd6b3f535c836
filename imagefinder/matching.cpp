#include "imagefinder/matching.h"

#include <cmath>
#include <exception>
#include <limits>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "imagefinder/banded_match.h"
#include "imagefinder/image_file.h"

namespace imagefinder {
namespace {

Verdict Rejected(int rule) { return {-1, false, rule}; }

int32_t Saturate(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

int OpenCvCode(MatchMethod method) {
  switch (method) {
    case MatchMethod::SqDiffNormed: return cv::TM_SQDIFF_NORMED;
    case MatchMethod::CCoeff: return cv::TM_CCOEFF;
    case MatchMethod::CCorrNormed: break;
  }
  return cv::TM_CCORR_NORMED;
}

}  // namespace

MatchMethod MethodFromNumber(int32_t MethodNo) {
  switch (MethodNo) {
    case 1: return MatchMethod::SqDiffNormed;
    case 3: return MatchMethod::CCoeff;
    default: return MatchMethod::CCorrNormed;
  }
}

int32_t RoundPercent(double v) {
  if (std::isnan(v)) return 0;
  // The stores round to double: the 32-bit x87 build would otherwise keep
  // 0.995 * 100 in extended precision just below 99.5 and give 99, not 100.
  volatile double product = v * 100.0;
  volatile double shifted = product + 0.5;
  const double whole = std::trunc(shifted);
  if (whole >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (whole <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(whole);
}

Verdict JudgeMatch(MatchMethod method, double MinValue, double MaxValue, int32_t MatchX, int32_t MatchY,
                   int32_t ThresholdOffset) {
  if (std::isnan(MinValue) || std::isnan(MaxValue)) return Rejected(0);
  // Rules 1 to 3 reject maps that say nothing about the template: a flat
  // map, or one whose extremes are the bounds of the normalised range.
  if (MatchX == 0 && MatchY == 0 && MinValue == 0.0 && MaxValue == 1.0) return Rejected(1);
  if (MinValue == 1.0 && MaxValue == 1.0) return Rejected(2);
  if (RoundPercent(MinValue) <= -90 && MaxValue == 1.0) return Rejected(3);

  int64_t score = 0;
  int rule = 0;
  switch (method) {
    case MatchMethod::SqDiffNormed: score = 20 - int64_t{RoundPercent(MinValue)}; rule = 4; break;
    case MatchMethod::CCorrNormed: score = int64_t{RoundPercent(MaxValue)} - 80; rule = 5; break;
    case MatchMethod::CCoeff: return {0, true, 6};
  }
  // Found when the value is within the base line shifted by T: for squared
  // difference RoundPercent <= 20 - T, for correlation >= 80 + T; both say
  // score >= T, which needs no shifted threshold that could overflow.
  return {Saturate(score), score >= ThresholdOffset, rule};
}

MatchResult MatchImages(const cv::Mat& image, const cv::Mat& templ, int32_t MethodNo, int32_t ThresholdOffset) {
  MatchResult r;
  const MatchMethod method = MethodFromNumber(MethodNo);
  if (image.empty() || templ.empty()) return r;
  // A template that does not fit leaves no placement to score. (OpenCV would
  // quietly swap the two images when the template is larger both ways.)
  if (templ.cols > image.cols || templ.rows > image.rows) {
    r.Status = MatchStatus::TemplateLarger;
    return r;
  }

  cv::Point min_loc;
  cv::Point max_loc;
  try {
    cv::Mat scores;
    const int code = OpenCvCode(method);
    MatchTemplateBanded(image, templ, scores, code);
    cv::minMaxLoc(scores, &r.MinValue, &r.MaxValue, &min_loc, &max_loc);
    r.ScoreMap = std::move(scores);
  } catch (const std::exception&) {
    // Depths or channel counts that differ, a depth that matching refuses,
    // no memory for the score map: the nearest result is that of a failed
    // load.
    r.MinValue = r.MaxValue = -9999.0;
    return r;
  }

  const cv::Point best = method == MatchMethod::SqDiffNormed ? min_loc : max_loc;
  r.Outputs.MatchX = best.x;
  r.Outputs.MatchY = best.y;
  r.Outputs.TemplateWidth = templ.cols;
  r.Outputs.TemplateHeight = templ.rows;
  const Verdict verdict = JudgeMatch(method, r.MinValue, r.MaxValue, best.x, best.y, ThresholdOffset);
  r.Outputs.Found = verdict.Found;
  r.Score = verdict.Score;
  r.Rule = verdict.Rule;
  r.Status = MatchStatus::Matched;
  return r;
}

int32_t ImgSearch(const std::string& TemplatePath, const std::string& ImagePath, int32_t MethodNo,
                  int32_t ThresholdOffset, MatchOutputs& out) {
  out.MatchX = 0;
  out.MatchY = 0;
  out.TemplateWidth = 0;
  out.TemplateHeight = 0;

  // The matching threads start while the images load, which takes longer
  // than starting them.
  PrepareBandedMatch();
  // Both loads run before either is examined. The matrices release their
  // images when they go out of scope, on every path.
  const cv::Mat image = LoadImageFile(ImagePath);
  const cv::Mat templ = LoadImageFile(TemplatePath);
  if (image.empty() || templ.empty()) return -1;
  const MatchResult r = MatchImages(image, templ, MethodNo, ThresholdOffset);
  // Found is the caller's until a verdict is reached.
  if (r.Status != MatchStatus::Matched) return -1;
  out = r.Outputs;
  return r.Score;
}

}  // namespace imagefinder
