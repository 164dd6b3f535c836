/*
 * Loads an image and a template, scores each placement in a single matchTemplate pass and lets
 * JudgeMatch turn the extremes into a verdict, returning the score and handing position, size and
 * Found back through out.
 */
#pragma once
// The reference that the benchmarks hold ImgSearch against: the same steps
// around one matchTemplate call over the whole image, as ImgSearch ran them
// before it matched in bands.

#include <cstdint>
#include <string>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "imagefinder/image_file.h"
#include "imagefinder/matching.h"

namespace bench_support {

inline int32_t OnePassSearch(const std::string& templ_path, const std::string& image_path, int32_t method_no,
                             int32_t threshold_offset, imagefinder::MatchOutputs& out) {
  using imagefinder::MatchMethod;
  const MatchMethod method = imagefinder::MethodFromNumber(method_no);
  const cv::Mat image = imagefinder::LoadImageFile(image_path);
  const cv::Mat templ = imagefinder::LoadImageFile(templ_path);
  // Leaves before out is written, so the caller's earlier values stay in it.
  if (image.empty() || templ.empty()) return -1;
  const int code = method == MatchMethod::SqDiffNormed ? cv::TM_SQDIFF_NORMED
                   : method == MatchMethod::CCoeff     ? cv::TM_CCOEFF
                                                       : cv::TM_CCORR_NORMED;
  cv::Mat scores;
  // The map has one score per top-left position: 1920x1080 with a 32x24 template gives 1889x1057.
  cv::matchTemplate(image, templ, scores, code);
  double min_value = -9999.0, max_value = -9999.0;
  cv::Point min_loc, max_loc;
  cv::minMaxLoc(scores, &min_value, &max_value, &min_loc, &max_loc);
  // A squared difference is best at its minimum, the two correlation methods at their maximum.
  const cv::Point best = method == MatchMethod::SqDiffNormed ? min_loc : max_loc;
  out.MatchX = best.x;
  out.MatchY = best.y;
  out.TemplateWidth = templ.cols;
  out.TemplateHeight = templ.rows;
  const imagefinder::Verdict verdict =
      imagefinder::JudgeMatch(method, min_value, max_value, best.x, best.y, threshold_offset);
  out.Found = verdict.Found;
  return verdict.Score;
}

}  // namespace bench_support
