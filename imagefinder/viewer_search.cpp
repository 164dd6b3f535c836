#include "imagefinder/viewer_search.h"

#include <exception>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "imagefinder/finder_io.h"
#include "imagefinder/image_file.h"

namespace imagefinder::viewer {

cv::Mat DisplayPicture(const cv::Mat& image) {
  if (image.empty()) return {};
  cv::Mat eight;
  switch (image.depth()) {
    case CV_8U: eight = image; break;
    case CV_16U: image.convertTo(eight, CV_8U, 1.0 / 257.0); break;
    default: {
      // Floating point and the rest: the value range onto 0 to 255.
      cv::normalize(image, eight, 0, 255, cv::NORM_MINMAX, CV_8U);
      break;
    }
  }
  cv::Mat bgra;
  switch (eight.channels()) {
    case 1: cv::cvtColor(eight, bgra, cv::COLOR_GRAY2BGRA); break;
    case 3: cv::cvtColor(eight, bgra, cv::COLOR_BGR2BGRA); break;
    case 4: bgra = eight.clone(); break;
    default: return {};
  }
  return bgra;
}

cv::Mat HeatMapPicture(const cv::Mat& picture, const cv::Mat& score_map, MatchMethod method, int template_width,
                       int template_height) {
  if (picture.empty() || score_map.empty()) return picture;
  cv::Mat scaled;
  cv::normalize(score_map, scaled, 0, 255, cv::NORM_MINMAX, CV_8U);
  // Lower is better for squared difference: turn it round, so hot means a
  // good fit under every method.
  if (method == MatchMethod::SqDiffNormed) cv::bitwise_not(scaled, scaled);
  cv::Mat colours;
  cv::applyColorMap(scaled, colours, cv::COLORMAP_JET);
  cv::cvtColor(colours, colours, cv::COLOR_BGR2BGRA);

  cv::Mat out = picture.clone();
  const cv::Rect where(template_width / 2, template_height / 2, score_map.cols, score_map.rows);
  const cv::Rect inside = where & cv::Rect(0, 0, out.cols, out.rows);
  if (inside.empty()) return out;
  cv::Mat region = out(inside);
  cv::addWeighted(region, 0.35, colours(cv::Rect(0, 0, inside.width, inside.height)), 0.65, 0.0, region);
  return out;
}

SearchOutcome RunSearch(const SearchJob& job) {
  SearchOutcome o;
  o.Job = job;
  // The same loader as ImgSearch, in the same order: search image first.
  cv::Mat image = job.Capture ? *job.Capture : LoadImageFile(job.ImagePath);
  const cv::Mat templ = LoadImageFile(job.TemplatePath);
  if (image.empty() && templ.empty()) o.Failure = LoadFailure::Both;
  else if (templ.empty()) o.Failure = LoadFailure::Template;
  else if (image.empty()) o.Failure = LoadFailure::Image;
  if (!image.empty()) {
    o.ImageDepth = image.depth();
    o.ImageChannels = image.channels();
  }
  if (!templ.empty()) {
    o.TemplateDepth = templ.depth();
    o.TemplateChannels = templ.channels();
  }

  if (o.Failure == LoadFailure::None) o.Match = MatchImages(image, templ, job.MethodNo, job.ThresholdOffset);
  o.ResultLine = ResultLine(o.Match.Score, o.Match.Outputs);

  try {
    o.Picture = DisplayPicture(image);
    if (job.HeatMap && o.Match.Status == MatchStatus::Matched)
      o.Picture = HeatMapPicture(o.Picture, o.Match.ScoreMap, MethodFromNumber(job.MethodNo),
                                 o.Match.Outputs.TemplateWidth, o.Match.Outputs.TemplateHeight);
  } catch (const std::exception&) {
    // No memory for the picture: the numbers still stand.
    o.Picture = cv::Mat();
  }
  // The map is drawn already; it need not travel to the window.
  o.Match.ScoreMap = cv::Mat();
  return o;
}

}  // namespace imagefinder::viewer

namespace imagefinder::viewer {

std::optional<Placement> PlacementAt(const SearchOutcome&, int, int) { return std::nullopt; }

std::vector<Placement> RankPlacements(const MatchResult&, MatchMethod, int32_t, int) { return {}; }

Verdict JudgePlacement(const MatchResult&, MatchMethod, double, int, int, int32_t) { return {-1, false, 0}; }

}  // namespace imagefinder::viewer
