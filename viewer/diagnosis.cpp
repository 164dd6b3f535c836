#include "viewer/diagnosis.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <set>

#include <opencv2/imgproc.hpp>

#include "imagefinder/banded_match.h"
#include "imagefinder/matching.h"
#include "viewer/search.h"

namespace imagefinder::viewer {
namespace {

// --- Growing -------------------------------------------------------------------

// The most runner-ups a full match lists as rivals of the cut.
constexpr int kRivals = 20;
// The most full matches one proposal runs to confirm a candidate.
constexpr int kConfirmations = 8;

MatchMethod MethodOf(int choice) { return choice == 1 ? MatchMethod::SqDiffNormed : MatchMethod::CCorrNormed; }

// The score that the method's rule gives one value of the map (rules 4
// and 5).
int32_t ScoreOf(int choice, double value) {
  return choice == 1 ? 20 - RoundPercent(value) : RoundPercent(value) - 80;
}

// The value the method's map holds with the template placed with its
// top-left corner at (x, y), summed directly: a match of one place by way
// of a transform costs a hundred times more, and a proposal asks thousands.
// Normalised as the map is, with its guards for a dark window.
std::optional<double> ValueAt(const cv::Mat& image, const cv::Mat& templ, int x, int y, int choice) {
  const cv::Rect r(x, y, templ.cols, templ.rows);
  if ((r & cv::Rect(0, 0, image.cols, image.rows)) != r || image.type() != templ.type() || image.depth() != CV_8U)
    return std::nullopt;
  const int width = templ.cols * templ.channels();
  double cross = 0, window = 0, pattern = 0;
  for (int row = 0; row < templ.rows; ++row) {
    const uchar* a = image.ptr<uchar>(y + row) + x * image.channels();
    const uchar* b = templ.ptr<uchar>(row);
    // Whole in 32 bits for a row of up to 16,000 values.
    uint64_t c = 0, w = 0, t = 0;
    for (int i = 0; i < width; ++i) {
      c += uint32_t{a[i]} * b[i];
      w += uint32_t{a[i]} * a[i];
      t += uint32_t{b[i]} * b[i];
    }
    cross += static_cast<double>(c);
    window += static_cast<double>(w);
    pattern += static_cast<double>(t);
  }
  double value = choice == 1 ? window - 2 * cross + pattern : cross;
  const double norm = std::sqrt(window) * std::sqrt(pattern);
  if (std::fabs(value) < norm) value /= norm;
  else if (std::fabs(value) < norm * 1.125) value = value > 0 ? 1 : -1;
  else value = choice == 1 ? 1 : 0;
  if (choice == 1) value = std::max(value, 0.0);
  return value;
}

std::optional<int32_t> ScoreAt(const cv::Mat& image, const cv::Mat& templ, int x, int y, int choice) {
  const std::optional<double> v = ValueAt(image, templ, x, y, choice);
  if (!v) return std::nullopt;
  return ScoreOf(choice, *v);
}

// A full match of the image's pixels under cut: the T that find only the
// cut's own place, and the other places it lists.
struct FullMatch {
  std::optional<int64_t> Width;
  std::vector<cv::Point> Others;
};

FullMatch MatchCut(const cv::Mat& image, const cv::Rect& cut, int choice) {
  FullMatch f;
  const cv::Mat templ = image(cut).clone();
  const MatchResult m = MatchImages(image, templ, choice, 0);
  if (m.Status != MatchStatus::Matched || m.Rule < 4) return f;
  const MatchMethod method = MethodOf(choice);
  const std::vector<Placement> ranked = RankPlacements(m, method, 0, kRivals);
  if (ranked.empty()) return f;
  std::optional<int32_t> rival;
  for (size_t i = 1; i < ranked.size(); ++i) {
    const Placement& p = ranked[i];
    f.Others.emplace_back(p.X, p.Y);
    if (JudgePlacement(m, method, p.Value, p.X, p.Y, 0).Rule < 4) continue;
    if (!rival || p.Score > *rival) rival = p.Score;
  }
  if (ranked[0].X != cut.x || ranked[0].Y != cut.y) {
    f.Others.emplace_back(ranked[0].X, ranked[0].Y);
    return f;
  }
  f.Width = rival ? int64_t{ranked[0].Score} - *rival : int64_t{INT32_MAX};
  return f;
}

struct Candidate {
  cv::Rect Cut;
  int Order = 0;  // the order in which the candidates were made, for ties
};

// The cut grown by each side's pixels, in the growth patterns the search
// tries: one side, two opposite sides, two sides at a corner, all four.
std::vector<Candidate> Candidates(const cv::Rect& cut, const cv::Rect& bounds) {
  static const int kPatterns[][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, {1, 0, 1, 0},
                                     {0, 1, 0, 1}, {1, 1, 0, 0}, {0, 1, 1, 0}, {1, 0, 0, 1}, {0, 0, 1, 1},
                                     {1, 1, 1, 1}};
  const int64_t limit = int64_t{kGrowAreaLimit} * cut.area();
  std::vector<Candidate> out;
  int order = 0;
  for (const auto& p : kPatterns) {
    for (int g = kGrowStep;; g += kGrowStep) {
      const cv::Rect r(cut.x - p[0] * g, cut.y - p[1] * g, cut.width + (p[0] + p[2]) * g, cut.height + (p[1] + p[3]) * g);
      if ((r & bounds) != r || int64_t{r.width} * r.height > limit) break;
      out.push_back({r, order++});
    }
  }
  std::sort(out.begin(), out.end(), [](const Candidate& a, const Candidate& b) {
    const int64_t aa = int64_t{a.Cut.width} * a.Cut.height, ba = int64_t{b.Cut.width} * b.Cut.height;
    return aa != ba ? aa < ba : a.Order < b.Order;
  });
  return out;
}

// How far the grown cut's own score lies above its strongest rival's, the
// rivals being where the cut's look-alikes stand (offsets from the cut).
// Once a rival comes within `matters` of the own score the margin matters
// no longer: it is returned as it stands then, and that rival is moved to
// the front, where the next candidate, much alike, meets it first.
std::optional<int64_t> Margin(const cv::Mat& image, const cv::Rect& grown, std::vector<cv::Point>& offsets,
                              int choice, int64_t matters) {
  const cv::Mat templ = image(grown);
  const std::optional<int32_t> own = ScoreAt(image, templ, grown.x, grown.y, choice);
  if (!own) return std::nullopt;
  std::optional<int32_t> strongest;
  for (size_t i = 0; i < offsets.size(); ++i) {
    const cv::Point d = offsets[i];
    const std::optional<int32_t> s = ScoreAt(image, templ, grown.x + d.x, grown.y + d.y, choice);
    if (s && (!strongest || *s > *strongest)) strongest = s;
    if (strongest && int64_t{*own} - *strongest <= matters) {
      std::rotate(offsets.begin(), offsets.begin() + static_cast<std::ptrdiff_t>(i), offsets.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      break;
    }
  }
  return strongest ? int64_t{*own} - *strongest : int64_t{INT32_MAX};
}

// --- Scaling ---------------------------------------------------------------------

// The likeness (percent, at half the size) that a resized template must
// reach at its place, and how far ahead of any other place.
constexpr int kScaledLikeness = 72;
constexpr int kScaledLead = 3;
constexpr double kLeastScalingLog = 0.09;
// The least side of a resized template that is judged: at half the size it
// must still hold letters.
constexpr int kLeastScaledSide = 16;

cv::Mat Grey(const cv::Mat& m) {
  cv::Mat g;
  if (m.channels() == 3) cv::cvtColor(m, g, cv::COLOR_BGR2GRAY);
  else if (m.channels() == 4) cv::cvtColor(m, g, cv::COLOR_BGRA2GRAY);
  else g = m;
  return g;
}

cv::Mat Resized(const cv::Mat& m, cv::Size size) {
  cv::Mat out;
  const bool shrink = size.width < m.cols || size.height < m.rows;
  cv::resize(m, out, size, 0, 0, shrink ? cv::INTER_AREA : cv::INTER_LINEAR);
  return out;
}

cv::Size ScaledSize(const cv::Mat& m, double fx, double fy) {
  return {static_cast<int>(std::lround(m.cols * fx)), static_cast<int>(std::lround(m.rows * fy))};
}

struct Peak {
  double FactorX = 1, FactorY = 1;
  cv::Point At;
  double Value = -2;
};

// The best places of a correlation map, each outside the others'
// neighbourhoods (a template's size around them).
std::vector<Peak> Peaks(cv::Mat map, double f, cv::Size templ, int count) {
  std::vector<Peak> out;
  for (int i = 0; i < count; ++i) {
    double best = 0;
    cv::Point at;
    cv::minMaxLoc(map, nullptr, &best, nullptr, &at);
    if (!std::isfinite(best)) break;
    out.push_back({f, f, at, best});
    const cv::Rect near(at.x - templ.width / 2, at.y - templ.height / 2, templ.width, templ.height);
    map(near & cv::Rect(0, 0, map.cols, map.rows)).setTo(-2);
  }
  return out;
}

// The best place and value of the template resized by (fx, fy) within the
// image's rectangle around (x, y) reaching margin pixels out.
std::optional<Peak> Refine(const cv::Mat& grey, const cv::Mat& templ_grey, double fx, double fy, cv::Point at,
                           int margin) {
  const cv::Size size = ScaledSize(templ_grey, fx, fy);
  if (size.width < 4 || size.height < 4) return std::nullopt;
  const cv::Rect roi = cv::Rect(at.x - margin, at.y - margin, size.width + 2 * margin, size.height + 2 * margin) &
                       cv::Rect(0, 0, grey.cols, grey.rows);
  if (roi.width < size.width || roi.height < size.height) return std::nullopt;
  cv::Mat map;
  cv::matchTemplate(grey(roi), Resized(templ_grey, size), map, cv::TM_CCOEFF_NORMED);
  double best = 0;
  cv::Point loc;
  cv::minMaxLoc(map, nullptr, &best, nullptr, &loc);
  if (!std::isfinite(best)) return std::nullopt;
  return Peak{fx, fy, loc + roi.tl(), best};
}

}  // namespace

std::optional<int64_t> UniqueWidthAt(const cv::Mat& image, const cv::Rect& cut, int choice) {
  if (cut.area() <= 0 || (cut & cv::Rect(0, 0, image.cols, image.rows)) != cut) return std::nullopt;
  return MatchCut(image, cut, choice).Width;
}

std::optional<Enlargement> ProposeEnlargement(const cv::Mat& image, const cv::Rect& cut, int choice,
                                             const Stop& stop) {
  const cv::Rect bounds(0, 0, image.cols, image.rows);
  if (image.empty() || cut.area() <= 0 || (cut & bounds) != cut) return std::nullopt;
  if (choice != 1 && choice != 2) choice = 1;
  try {
    const FullMatch first = MatchCut(image, cut, choice);
    std::vector<cv::Point> offsets;
    std::set<std::pair<int, int>> known;
    auto add_rivals = [&](const std::vector<cv::Point>& places, const cv::Rect& of) {
      for (const cv::Point& p : places) {
        const cv::Point d = p - of.tl();
        if (known.insert({d.x, d.y}).second) offsets.push_back(d);
      }
    };
    add_rivals(first.Others, cut);
    const int64_t original = first.Width.value_or(INT64_MIN);

    Enlargement widest;
    std::optional<int64_t> widest_width;
    std::optional<Candidate> best_margin_candidate;
    int64_t best_margin = INT64_MIN;
    int confirmations = 0;
    for (const Candidate& c : Candidates(cut, bounds)) {
      if (stop && stop()) return std::nullopt;
      // A margin matters when it reaches kUniqueWidth or beats the best.
      const std::optional<int64_t> margin =
          Margin(image, c.Cut, offsets, choice, std::min<int64_t>(kUniqueWidth - 1, best_margin));
      if (!margin) continue;
      if (*margin > best_margin) {
        best_margin = *margin;
        best_margin_candidate = c;
      }
      if (*margin < kUniqueWidth) continue;
      // Unique among the rivals known: a full match confirms it, or shows
      // others to beat.
      const FullMatch m = MatchCut(image, c.Cut, choice);
      add_rivals(m.Others, c.Cut);
      if (m.Width && (!widest_width || *m.Width > *widest_width)) {
        widest_width = m.Width;
        widest.Cut = c.Cut;
      }
      if (m.Width && *m.Width >= kUniqueWidth) break;
      if (++confirmations >= kConfirmations) break;
    }
    if (!widest_width && best_margin_candidate && best_margin > 0 && confirmations < kConfirmations) {
      const FullMatch m = MatchCut(image, best_margin_candidate->Cut, choice);
      if (m.Width) {
        widest_width = m.Width;
        widest.Cut = best_margin_candidate->Cut;
      }
    }
    Enlargement e;
    if (!widest_width || *widest_width <= std::max<int64_t>(original, 0)) {
      // Nothing within the limit tells the places apart better: what lies
      // around the cut looks the same around the others.
      e.Identical = best_margin <= 0;
      return e;
    }
    e = widest;
    e.Proposed = true;
    e.Width = *widest_width;
    e.Reaches = e.Width >= kUniqueWidth;
    e.To = ScoreOf(choice, choice == 1 ? 0.0 : 1.0);
    e.From = static_cast<int32_t>(std::max<int64_t>(int64_t{e.To} - e.Width + 1, INT32_MIN));
    return e;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::vector<double> ScalingRatios() {
  std::set<long> seen;
  std::vector<double> out;
  for (int a : kDisplayScalings) {
    for (int b : kDisplayScalings) {
      if (a == b) continue;
      const double r = static_cast<double>(a) / b;
      if (r < 0.4 - 1e-9 || r > 2.5 + 1e-9) continue;
      if (seen.insert(std::lround(r * 10000)).second) out.push_back(r);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::optional<ScalingVerdict> FindScaling(const cv::Mat& image, const cv::Mat& templ, const Stop& stop) {
  if (image.empty() || templ.empty() || image.depth() != CV_8U || templ.depth() != CV_8U ||
      image.channels() != templ.channels())
    return std::nullopt;
  try {
    const cv::Mat grey = Grey(image), templ_grey = Grey(templ);
    // The coarse sweep on reduced images: each factor on the image reduced
    // as far as leaves the resized template 8 pixels across its shorter
    // side (by 1 to 4, in whole steps, each reduction made once).
    const int shorter = std::min(templ.cols, templ.rows);
    std::map<int, cv::Mat> reduced;
    struct Coarse {
      double Factor;
      int Reduction;
      cv::Size Size;
      std::vector<Peak> Peaks;
    };
    std::vector<Coarse> sweep;
    // Around each ratio: a real dialog grows by 1.22 to 1.28 for 125 %.
    std::set<long> tried;
    int widest_reduction = 1;
    for (double r : ScalingRatios()) {
      for (int k = -1; k <= 2; ++k) {
        const double f = std::round(r * (1 + 0.025 * k) * 100) / 100;
        if (!tried.insert(std::lround(f * 50)).second) continue;
        const cv::Size full = ScaledSize(templ, f, f);
        if (full.width > image.cols || full.height > image.rows) continue;
        const int d = std::clamp(static_cast<int>(shorter * f / 8), 1, 4);
        const cv::Size small(grey.cols / d, grey.rows / d);
        const cv::Size size = ScaledSize(templ_grey, f / d, f / d);
        if (size.width < 6 || size.height < 6 || size.width > small.width || size.height > small.height) continue;
        if (!reduced.count(d)) {
          cv::Mat m;
          if (d > 1) cv::resize(grey, m, small, 0, 0, cv::INTER_AREA);
          else m = grey;
          reduced.emplace(d, m);
        }
        widest_reduction = std::max(widest_reduction, d);
        sweep.push_back({f, d, size, {}});
      }
    }
    // Each factor's map on every core.
    for (Coarse& c : sweep) {
      if (stop && stop()) return std::nullopt;
      cv::Mat map;
      MatchTemplateBanded(reduced.at(c.Reduction), Resized(templ_grey, c.Size), map, cv::TM_CCOEFF_NORMED);
      c.Peaks = Peaks(map, c.Factor, c.Size, 2);
    }
    std::vector<Peak> peaks;
    for (const Coarse& c : sweep) {
      for (Peak p : c.Peaks) {
        p.At = cv::Point(p.At.x * c.Reduction, p.At.y * c.Reduction);
        peaks.push_back(p);
      }
    }
    const double reduce = widest_reduction;
    std::sort(peaks.begin(), peaks.end(), [](const Peak& a, const Peak& b) { return a.Value > b.Value; });
    // The strongest few, one for each place and factor.
    std::vector<Peak> chosen;
    for (const Peak& p : peaks) {
      if (chosen.size() >= 8) break;
      const bool near = std::any_of(chosen.begin(), chosen.end(), [&](const Peak& q) {
        return std::abs(q.At.x - p.At.x) <= 4 * reduce && std::abs(q.At.y - p.At.y) <= 4 * reduce &&
               std::abs(q.FactorX - p.FactorX) < 0.04;
      });
      if (!near) chosen.push_back(p);
    }
    // Refined at full size in steps of 0.01, first alike in both
    // directions, then each apart; judged by likeness and local difference.
    std::optional<ScalingVerdict> best;
    struct Judged {
      int X, Y;
      cv::Size Size;
      double Likeness;
    };
    std::vector<Judged> judged;
    for (const Peak& coarse : chosen) {
      if (stop && stop()) return std::nullopt;
      const int margin = 3 * std::clamp(static_cast<int>(shorter * coarse.FactorX / 8), 1, 4) + 3;
      std::optional<Peak> top;
      for (int k = -3; k <= 3; ++k) {
        const double f = coarse.FactorX + 0.01 * k;
        if (const auto p = Refine(grey, templ_grey, f, f, coarse.At, margin); p && (!top || p->Value > top->Value)) top = p;
      }
      if (!top) continue;
      // Then each direction apart (a dialog's width and height grow
      // differently), one after the other, twice.
      for (int round = 0; round < 2; ++round) {
        for (int axis = 0; axis < 2; ++axis) {
          const Peak start = *top;
          for (int k = -6; k <= 6; ++k) {
            if (k == 0) continue;
            const double fx = start.FactorX + (axis == 0 ? 0.01 * k : 0), fy = start.FactorY + (axis == 1 ? 0.01 * k : 0);
            const auto p = Refine(grey, templ_grey, fx, fy, start.At, 4);
            if (p && p->Value > top->Value) top = p;
          }
        }
      }
      // A dialog grows unevenly, but not by a tenth more one way than the
      // other; and the template must keep something to compare.
      if (std::abs(std::log(top->FactorX / top->FactorY)) > 0.1) continue;
      // Not a control of about the same size: the smallest ratio of two
      // scalings is 250 to 225 %.
      if (std::abs(std::log(std::sqrt(top->FactorX * top->FactorY))) < kLeastScalingLog) continue;
      if (ScaledSize(templ, top->FactorX, top->FactorY).width < kLeastScaledSide ||
          ScaledSize(templ, top->FactorX, top->FactorY).height < kLeastScaledSide)
        continue;
      ScalingVerdict v;
      v.FactorX = top->FactorX;
      v.FactorY = top->FactorY;
      v.Resized = Resized(templ, ScaledSize(templ, v.FactorX, v.FactorY));
      v.Size = v.Resized.size();
      v.X = top->At.x;
      v.Y = top->At.y;
      // Judged at half the size: the screen draws a resized dialog's strokes
      // and letters otherwise than a resize of the template does (hinting,
      // stroke widths), which at full size alone would cost it its
      // likeness; another word or icon stays apart at half the size.
      const cv::Rect there(v.X, v.Y, v.Size.width, v.Size.height);
      if ((there & cv::Rect(0, 0, image.cols, image.rows)) != there) continue;
      cv::Mat part, pattern;
      cv::resize(image(there), part, cv::Size(), 0.5, 0.5, cv::INTER_AREA);
      cv::resize(v.Resized, pattern, part.size(), 0, 0, cv::INTER_AREA);
      const std::optional<double> likeness = PatternLikeness(part, pattern, 0, 0);
      const std::optional<LocalDifference> differs = FindLocalDifference(part, pattern, 0, 0);
      if (!likeness) continue;
      v.LikenessPercent = static_cast<int>(std::floor(*likeness * 100 + 0.5));
      judged.push_back({v.X, v.Y, v.Size, *likeness});
      if (!differs || differs->Differs || v.LikenessPercent < kScaledLikeness) continue;
      if (!best || v.LikenessPercent > best->LikenessPercent) best = std::move(v);
    }
    if (!best) return std::nullopt;
    // Ahead of every place elsewhere: another control of the dialog, at
    // some factor, must not come as close.
    for (const Judged& j : judged) {
      const bool elsewhere = std::abs(j.X - best->X) > best->Size.width / 2 || std::abs(j.Y - best->Y) > best->Size.height / 2;
      if (elsewhere && j.Likeness * 100 > best->LikenessPercent - kScaledLead) return std::nullopt;
    }
    // The ratio nearest the factor; one from 100 % (the scaling most
    // templates are cut at, or the one most screens show) where it lies
    // almost as near.
    const double f = std::sqrt(best->FactorX * best->FactorY);
    double nearest = 1, from_hundred = 0;
    for (double r : ScalingRatios()) {
      if (std::abs(std::log(r / f)) < std::abs(std::log(nearest / f))) nearest = r;
      const bool hundred = std::any_of(kDisplayScalings.begin(), kDisplayScalings.end(), [&](int s) {
        return std::abs(r - s / 100.0) < 1e-9 || std::abs(r - 100.0 / s) < 1e-9;
      });
      if (hundred && std::abs(std::log(r / f)) < 0.05 &&
          (from_hundred == 0 || std::abs(std::log(r / f)) < std::abs(std::log(from_hundred / f))))
        from_hundred = r;
    }
    if (from_hundred != 0) nearest = from_hundred;
    best->Percent = static_cast<int>(std::lround(nearest * 100));
    return best;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace imagefinder::viewer
