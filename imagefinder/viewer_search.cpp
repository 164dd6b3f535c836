#include "imagefinder/viewer_search.h"

#include <algorithm>
#include <exception>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "imagefinder/finder_io.h"
#include "imagefinder/image_file.h"
#include "imagefinder/viewer_text.h"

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

Verdict JudgePlacement(const MatchResult& match, MatchMethod method, double value, int x, int y,
                       int32_t ThresholdOffset) {
  if (method == MatchMethod::SqDiffNormed) return JudgeMatch(method, value, match.MaxValue, x, y, ThresholdOffset);
  return JudgeMatch(method, match.MinValue, value, x, y, ThresholdOffset);
}

namespace {

Placement MakePlacement(const MatchResult& match, MatchMethod method, int32_t t, int rank, int x, int y) {
  Placement p;
  p.Rank = rank;
  p.X = x;
  p.Y = y;
  p.Value = match.ScoreMap.at<float>(y, x);
  const Verdict v = JudgePlacement(match, method, p.Value, x, y, t);
  p.Score = v.Score;
  p.Found = v.Found;
  return p;
}

// Closes the placements whose template rectangle would overlap that of the
// placement at (x, y): those less than a template's width and height away.
void CloseNeighbourhood(cv::Mat& open, int x, int y, int width, int height) {
  const cv::Rect near(x - width + 1, y - height + 1, 2 * width - 1, 2 * height - 1);
  open(near & cv::Rect(0, 0, open.cols, open.rows)).setTo(0);
}

}  // namespace

std::vector<Placement> RankPlacements(const MatchResult& match, MatchMethod method, int32_t ThresholdOffset,
                                      int max_runner_ups) {
  std::vector<Placement> out;
  const cv::Mat& map = match.ScoreMap;
  if (match.Status != MatchStatus::Matched || map.empty() || map.type() != CV_32F) return out;
  const int width = std::max(match.Outputs.TemplateWidth, 1);
  const int height = std::max(match.Outputs.TemplateHeight, 1);
  const bool lower = method == MatchMethod::SqDiffNormed;

  // The best is the finder's own placement.
  out.push_back(MakePlacement(match, method, ThresholdOffset, 1, match.Outputs.MatchX, match.Outputs.MatchY));
  if (max_runner_ups <= 0) return out;

  // Cells that are not numbers are closed from the start: minMaxLoc skips
  // them anyway, but a mask of only such cells would still yield one.
  cv::Mat open;
  cv::compare(map, map, open, cv::CMP_EQ);
  CloseNeighbourhood(open, out[0].X, out[0].Y, width, height);
  while (static_cast<int>(out.size()) <= max_runner_ups && cv::countNonZero(open) > 0) {
    double min_value = 0, max_value = 0;
    cv::Point min_loc, max_loc;
    // With a mask, as without, the first extreme in reading order wins.
    cv::minMaxLoc(map, &min_value, &max_value, &min_loc, &max_loc, open);
    const cv::Point at = lower ? min_loc : max_loc;
    if (at.x < 0 || at.y < 0) break;
    out.push_back(MakePlacement(match, method, ThresholdOffset, static_cast<int>(out.size()) + 1, at.x, at.y));
    CloseNeighbourhood(open, at.x, at.y, width, height);
  }
  return out;
}

std::optional<Placement> PlacementAt(const SearchOutcome& o, int x, int y) {
  const cv::Mat& map = o.Match.ScoreMap;
  if (o.Match.Status != MatchStatus::Matched || map.empty() || map.type() != CV_32F) return std::nullopt;
  if (x < 0 || y < 0 || x >= map.cols || y >= map.rows) return std::nullopt;
  Placement p = MakePlacement(o.Match, MethodFromNumber(o.Job.MethodNo), o.Job.ThresholdOffset, 0, x, y);
  for (const Placement& listed : o.Placements) {
    if (listed.X == x && listed.Y == y) p.Rank = listed.Rank;
  }
  return p;
}

namespace {

// What Pixseek would publish for the same images under another method: the
// result of ImgSearch, whose outputs stay 0 without a verdict.
void AddMethodLine(SearchOutcome& o, int index, const MatchResult& r) {
  const bool matched = r.Status == MatchStatus::Matched;
  o.MethodPlacements[index] = matched ? r.Outputs : MatchOutputs{};
  o.MethodScores[index] = matched ? r.Score : -1;
  o.MethodLines[index] = ResultLine(o.MethodScores[index], o.MethodPlacements[index]);
}

void AddAdvice(SearchOutcome& o, const cv::Mat& image, const cv::Mat& templ) {
  const SearchJob& job = o.Job;
  const MatchMethod method = MethodFromNumber(job.MethodNo);
  o.Placements = RankPlacements(o.Match, method, job.ThresholdOffset);
  const int selected = MethodChoice(job.MethodNo);
  for (int choice = 1; choice <= 3; ++choice) {
    if (choice == selected) {
      AddMethodLine(o, choice - 1, o.Match);
    } else if (o.Failure == LoadFailure::None) {
      // One map at a time: only the selected method's is kept.
      AddMethodLine(o, choice - 1, MatchImages(image, templ, choice, job.ThresholdOffset));
    } else {
      AddMethodLine(o, choice - 1, MatchResult{});
    }
  }
  try {
    o.TemplatePicture = DisplayPicture(templ);
  } catch (const std::exception&) {
    o.TemplatePicture = cv::Mat();
  }
}

}  // namespace

SearchOutcome RunSearch(const SearchJob& job) {
  SearchOutcome o;
  o.Job = job;
  // The same loader as ImgSearch, in the same order: search image first.
  cv::Mat image = job.Capture ? *job.Capture : LoadImageFileWithReason(job.ImagePath, o.ImageReason);
  const cv::Mat templ = LoadImageFileWithReason(job.TemplatePath, o.TemplateReason);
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
  if (job.Advice) {
    try {
      AddAdvice(o, image, templ);
    } catch (const std::exception&) {
      // No memory for the advice: the verdict still stands.
      o.Placements.clear();
    }
  } else {
    // Nothing reads the map without the advice.
    o.Match.ScoreMap = cv::Mat();
  }
  return o;
}

}  // namespace imagefinder::viewer
