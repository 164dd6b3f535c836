#include "viewer/search.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <exception>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "imagefinder/finder_io.h"
#include "imagefinder/image_file.h"
#include "viewer/advice.h"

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

HeatScale HeatScaleOf(const cv::Mat& score_map, MatchMethod method) {
  HeatScale scale;
  if (score_map.empty() || score_map.type() != CV_32F) return scale;
  const bool lower = method == MatchMethod::SqDiffNormed;
  // Evenly spaced cells, at most about a million, for the percentile.
  const size_t cells = score_map.total();
  const size_t step = std::max<size_t>(1, cells / (1u << 20));
  std::vector<float> sample;
  sample.reserve(cells / step + 1);
  float low = 0, high = 0;
  bool any = false;
  for (int y = 0; y < score_map.rows; ++y) {
    const float* row = score_map.ptr<float>(y);
    for (int x = 0; x < score_map.cols; ++x) {
      const float v = row[x];
      if (!std::isfinite(v)) continue;
      if (!any || v < low) low = v;
      if (!any || v > high) high = v;
      any = true;
      if ((static_cast<size_t>(y) * score_map.cols + x) % step == 0) sample.push_back(v);
    }
  }
  if (!any) return scale;
  scale.Worse = lower ? high : low;
  scale.Better = lower ? low : high;
  if (!sample.empty()) {
    // The cell kHeatPercentile percent of the way from the worse end.
    const size_t worse_cells = sample.size() * kHeatPercentile / 100;
    const size_t index = lower ? sample.size() - 1 - std::min(worse_cells, sample.size() - 1)
                               : std::min(worse_cells, sample.size() - 1);
    auto at = sample.begin() + static_cast<std::ptrdiff_t>(index);
    std::nth_element(sample.begin(), at, sample.end());
    if (*at != scale.Better) {
      scale.Worse = *at;
      scale.FromPercentile = true;
    }
  }
  return scale;
}

cv::Mat HeatMapPicture(const cv::Mat& picture, const cv::Mat& score_map, MatchMethod method, int template_width,
                       int template_height) {
  if (picture.empty() || score_map.empty()) return picture;
  const HeatScale scale = HeatScaleOf(score_map, method);
  // 0 at the worse end, 255 at the better: hot means a good fit under every
  // method; values beyond the worse end saturate there.
  cv::Mat scaled;
  const double span = scale.Better - scale.Worse;
  const double alpha = span == 0 ? 0.0 : 255.0 / span;
  score_map.convertTo(scaled, CV_8U, alpha, span == 0 ? 255.0 : -scale.Worse * alpha);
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

std::optional<double> PatternLikeness(const cv::Mat& image, const cv::Mat& templ, int x, int y) {
  if (image.empty() || templ.empty() || image.type() != templ.type()) return std::nullopt;
  const cv::Rect where(x, y, templ.cols, templ.rows);
  if ((where & cv::Rect(0, 0, image.cols, image.rows)) != where) return std::nullopt;
  cv::Mat t, p;
  templ.convertTo(t, CV_64F);
  image(where).convertTo(p, CV_64F);
  // The same tolerance for every depth: 8 of 255 for 8-bit samples.
  const double tolerance = image.depth() == CV_8U ? 8.0 : 8.0 / 255.0;
  t -= cv::mean(t);
  const double tt = t.dot(t);
  if (tt <= 1e-12 * static_cast<double>(t.total())) {
    cv::Mat original;
    templ.convertTo(original, CV_64F);
    return cv::norm(original, p, cv::NORM_INF) <= tolerance ? 1.0 : 0.0;
  }
  p -= cv::mean(p);
  const double pp = p.dot(p);
  if (pp <= 1e-12 * static_cast<double>(p.total())) return 0.0;
  return std::clamp(t.dot(p) / std::sqrt(tt * pp), -1.0, 1.0);
}

std::optional<LocalDifference> FindLocalDifference(const cv::Mat& image, const cv::Mat& templ, int x, int y) {
  if (image.empty() || templ.empty() || image.type() != templ.type()) return std::nullopt;
  const cv::Rect where(x, y, templ.cols, templ.rows);
  if ((where & cv::Rect(0, 0, image.cols, image.rows)) != where) return std::nullopt;
  // Every depth on the scale of 8-bit samples (floating point as 0 to 1).
  const double scale = image.depth() == CV_8U ? 1.0 : image.depth() == CV_16U ? 1.0 / 257.0 : 255.0;
  // On brightness alone: re-compression smears colour over two pixels,
  // and what tells a letter or an icon from another is its shape.
  auto grey = [&](const cv::Mat& m) {
    cv::Mat f, g;
    m.convertTo(f, CV_32F, scale);
    if (f.channels() == 1) return f;
    cv::cvtColor(f, g, f.channels() == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
    return g;
  };
  const std::vector<cv::Mat> tc{grey(templ)}, pc{grey(image(where))};
  const cv::Mat square = cv::getStructuringElement(cv::MORPH_RECT, {3, 3});
  cv::Mat strong(templ.size(), CV_8U, cv::Scalar(0));
  for (size_t c = 0; c < tc.size(); ++c) {
    cv::Scalar tm, ts, pm, ps;
    cv::meanStdDev(tc[c], tm, ts);
    cv::meanStdDev(pc[c], pm, ps);
    // The part's brightness and contrast matched to the template's.
    const double gain = ps[0] > 1.0 && ts[0] > 1.0 ? std::clamp(ts[0] / ps[0], 0.5, 2.0) : 1.0;
    cv::Mat q;
    pc[c].convertTo(q, CV_32F, gain, tm[0] - pm[0] * gain);
    // Each sample against the other picture's neighbourhood range; strong
    // when it lies outside by more than kStrongDifference and by more than
    // half the contrast around it in its own picture (so an edge softened
    // to half its contrast still counts as the same edge).
    auto outside = [&](const cv::Mat& own, const cv::Mat& other) {
      cv::Mat own_high, own_low, high, low;
      cv::dilate(own, own_high, square, {-1, -1}, 1, cv::BORDER_REPLICATE);
      cv::erode(own, own_low, square, {-1, -1}, 1, cv::BORDER_REPLICATE);
      cv::dilate(other, high, square, {-1, -1}, 1, cv::BORDER_REPLICATE);
      cv::erode(other, low, square, {-1, -1}, 1, cv::BORDER_REPLICATE);
      cv::Mat far = cv::max(cv::Mat(own - high), cv::Mat(low - own));
      cv::Mat tolerance = cv::max(cv::Mat(0.5 * (own_high - own_low)), kStrongDifference);
      cv::Mat beyond = far > tolerance;
      strong |= beyond;
    };
    outside(tc[c], q);
    outside(q, tc[c]);
  }
  LocalDifference diff;
  if (cv::countNonZero(strong) < kDifferingSamples) return diff;
  // Strong samples at most two pixels apart are one region.
  cv::Mat joined, labels, stats, centroids;
  cv::dilate(strong, joined, cv::getStructuringElement(cv::MORPH_RECT, {3, 3}));
  const int count = cv::connectedComponentsWithStats(joined, labels, stats, centroids, 8, CV_32S);
  std::vector<int> samples(static_cast<size_t>(count), 0);
  std::vector<cv::Rect> boxes(static_cast<size_t>(count));
  for (int row = 0; row < strong.rows; ++row) {
    const uchar* s = strong.ptr<uchar>(row);
    const int* l = labels.ptr<int>(row);
    for (int col = 0; col < strong.cols; ++col) {
      if (!s[col]) continue;
      const size_t label = static_cast<size_t>(l[col]);
      boxes[label] = samples[label]++ == 0 ? cv::Rect(col, row, 1, 1) : boxes[label] | cv::Rect(col, row, 1, 1);
    }
  }
  size_t most = 0;
  for (size_t label = 1; label < samples.size(); ++label)
    if (samples[label] > samples[most]) most = label;
  if (most == 0) return diff;
  diff.Samples = samples[most];
  if (diff.Samples >= kDifferingSamples) {
    diff.Differs = true;
    diff.Region = boxes[most];
  }
  return diff;
}

BestJudgement JudgeBestPlacement(const SearchOutcome& o, int choice) {
  BestJudgement j;
  const MethodAdvice& m = o.Methods[(choice >= 1 && choice <= 3 ? choice : MethodChoice(o.Job.MethodNo)) - 1];
  if (!m.Best || !m.Likeness) return j;
  j.Judged = true;
  j.X = m.Best->X;
  j.Y = m.Best->Y;
  j.LikenessPercent = static_cast<int>(std::floor(*m.Likeness * 100 + 0.5));
  j.Alike = j.LikenessPercent >= kConvincingLikeness;
  if (m.Difference && m.Difference->Differs) {
    j.Differs = true;
    j.Region = m.Difference->Region;
    j.Compact = int64_t{j.Region.area()} * 2 <= int64_t{o.TemplateSize.area()};
  }
  j.Convincing = j.Alike && !j.Differs;
  return j;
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
  // A map whose best placement rules 1 to 3 reject yields nothing found.
  p.Found = v.Found && !(match.Rule >= 1 && match.Rule <= 3);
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

// Whether the rules score a placement by its value (rules 4 to 6); rules 1
// to 3 reject it whatever T is.
bool Scored(const MatchResult& match, MatchMethod method, const Placement& p, int32_t t) {
  return JudgePlacement(match, method, p.Value, p.X, p.Y, t).Rule >= 4;
}

// One method's best placement, strongest scored runner-up and likeness, from
// its match and its ranked placements.
MethodAdvice AdviceOf(const MatchResult& match, MatchMethod method, int32_t t, const std::vector<Placement>& ranked,
                      const cv::Mat& image, const cv::Mat& templ) {
  MethodAdvice a;
  if (ranked.empty()) return a;
  a.Rule = match.Rule;
  a.Best = ranked[0];
  for (size_t i = 1; i < ranked.size(); ++i) {
    if (!Scored(match, method, ranked[i], t)) continue;
    if (!a.RunnerUp || ranked[i].Score > a.RunnerUp->Score) a.RunnerUp = ranked[i];
  }
  a.Likeness = PatternLikeness(image, templ, a.Best->X, a.Best->Y);
  a.Difference = FindLocalDifference(image, templ, a.Best->X, a.Best->Y);
  return a;
}

void AddAdvice(SearchOutcome& o, const cv::Mat& image, const cv::Mat& templ) {
  const SearchJob& job = o.Job;
  const MatchMethod method = MethodFromNumber(job.MethodNo);
  o.Placements = RankPlacements(o.Match, method, job.ThresholdOffset);
  for (Placement& p : o.Placements) p.Likeness = PatternLikeness(image, templ, p.X, p.Y);
  const int selected = MethodChoice(job.MethodNo);
  for (int choice = 1; choice <= 3; ++choice) {
    if (choice == selected) {
      AddMethodLine(o, choice - 1, o.Match);
      o.Methods[choice - 1] = AdviceOf(o.Match, method, job.ThresholdOffset, o.Placements, image, templ);
    } else if (o.Failure == LoadFailure::None) {
      // One map at a time: only the selected method's is kept.
      const MatchResult other = MatchImages(image, templ, choice, job.ThresholdOffset);
      AddMethodLine(o, choice - 1, other);
      const MatchMethod other_method = MethodFromNumber(choice);
      o.Methods[choice - 1] = AdviceOf(other, other_method, job.ThresholdOffset,
                                       RankPlacements(other, other_method, job.ThresholdOffset), image, templ);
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

// The method whose T range a cut must widen: the selected one, or for
// method 3, which has none, the recommended one (else 1).
int GrowingMethod(const SearchOutcome& o) {
  const int selected = MethodChoice(o.Job.MethodNo);
  if (selected != 3) return selected;
  const int recommended = RecommendedMethod(o, 3);
  return recommended != 0 ? recommended : 1;
}

// What the diagnosis will look for: the scaling sweep when the best
// placement is not convincing, the enlargement of a cut that is convincing
// but not unique (NeedsEnlargement, known at once).
void PlanDiagnosis(SearchOutcome& o) {
  const BestJudgement j = JudgeBestPlacement(o);
  o.ScalingPending = j.Judged && !j.Convincing && o.Match.Rule >= 4;
  if (!o.Job.CutTemplate || !j.Judged || !j.Convincing) return;
  const Separation s = SeparationOf(o, GrowingMethod(o));
  o.NeedsEnlargement = !s.Any || s.Width < kUniqueWidth;
  o.ProposalPending = o.NeedsEnlargement;
}

}  // namespace

SearchOutcome RunSearch(const SearchJob& job) {
  SearchOutcome o;
  o.Job = job;
  // The same loader as ImgSearch, in the same order: search image first.
  cv::Mat image = job.Capture ? *job.Capture : LoadImageFileWithReason(job.ImagePath, o.ImageReason);
  const cv::Mat templ = job.CutTemplate ? *job.CutTemplate : LoadImageFileWithReason(job.TemplatePath, o.TemplateReason);
  if (image.empty() && templ.empty()) o.Failure = LoadFailure::Both;
  else if (templ.empty()) o.Failure = LoadFailure::Template;
  else if (image.empty()) o.Failure = LoadFailure::Image;
  if (!image.empty()) {
    o.ImageDepth = image.depth();
    o.ImageChannels = image.channels();
    o.ImageSize = image.size();
  }
  if (!templ.empty()) {
    o.TemplateDepth = templ.depth();
    o.TemplateChannels = templ.channels();
    o.TemplateSize = templ.size();
  }

  if (o.Failure == LoadFailure::None) o.Match = MatchImages(image, templ, job.MethodNo, job.ThresholdOffset);
  o.ResultLine = ResultLine(o.Match.Score, o.Match.Outputs);
  try {
    if (o.Match.Status == MatchStatus::Matched && !o.Match.ScoreMap.empty())
      o.Heat = HeatScaleOf(o.Match.ScoreMap, MethodFromNumber(job.MethodNo));
  } catch (const std::exception&) {
    // No memory for the sample: the legend falls back to the extremes.
  }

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
      o.Methods = {};
    }
    if (!image.empty()) o.Image = job.Capture ? job.Capture : std::make_shared<const cv::Mat>(image);
    if (job.Diagnose && o.Match.Status == MatchStatus::Matched) {
      PlanDiagnosis(o);
      if (o.ScalingPending || o.ProposalPending)
        o.Template = job.CutTemplate ? job.CutTemplate : std::make_shared<const cv::Mat>(templ);
      if (!job.DiagnoseLater) CompleteDiagnosis(o);
    }
  } else {
    // Nothing reads the map without the advice.
    o.Match.ScoreMap = cv::Mat();
  }
  return o;
}

bool CompleteDiagnosis(SearchOutcome& o, const Stop& stop) {
  if (!o.ScalingPending && !o.ProposalPending) return true;
  if (!o.Image || !o.Template) {
    o.ScalingPending = o.ProposalPending = false;
    return true;
  }
  std::optional<ScalingVerdict> scaling;
  std::optional<Enlargement> proposal;
  if (o.ScalingPending) scaling = FindScaling(*o.Image, *o.Template, stop);
  if (stop && stop()) return false;
  if (o.ProposalPending) proposal = ProposeEnlargement(*o.Image, o.Job.Cut, GrowingMethod(o), stop);
  if (stop && stop()) return false;
  if (o.ScalingPending) o.Scaling = std::move(scaling);
  if (o.ProposalPending) o.Proposal = std::move(proposal);
  o.ScalingPending = o.ProposalPending = false;
  return true;
}

}  // namespace imagefinder::viewer
