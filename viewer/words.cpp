#include "viewer/words.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <opencv2/core.hpp>

#include "imagefinder/finder_io.h"
#include "viewer/advice.h"
#include "viewer/input.h"
#include "viewer/texts.h"

namespace imagefinder::viewer {
namespace {

using namespace texts;

std::string Number(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6f", v);
  return buf;
}

std::string Str(int64_t v) { return std::to_string(v); }

// Why a file did not load, in a few words, and what to do about it.
std::string ReasonWords(LoadReason reason) {
  switch (reason) {
    case LoadReason::None: break;
    case LoadReason::Missing: return kMissing;
    case LoadReason::Unreadable: return kUnreadable;
    case LoadReason::Unsupported: return kUnsupported;
    case LoadReason::SixteenBit: return kSixteenBit;
    case LoadReason::Empty: return kEmptyFile;
    case LoadReason::Damaged: return kDamaged;
    case LoadReason::TooLarge: return kTooLarge;
  }
  return {};
}

std::string ReasonAdvice(LoadReason reason) {
  switch (reason) {
    case LoadReason::None: break;
    case LoadReason::Missing: return kMissingAdvice;
    case LoadReason::Unreadable: return kUnreadableAdvice;
    case LoadReason::Unsupported: return kUnsupportedAdvice;
    case LoadReason::SixteenBit: return kSixteenBitAdvice;
    case LoadReason::Empty:
    case LoadReason::Damaged: return kSaveAgainAdvice;
    case LoadReason::TooLarge: return kTooLargeAdvice;
  }
  return {};
}

std::string Quoted(const std::string& path) { return Fill(kQuoted, {path}); }

// "(x,y)": no space, so that a wrapping label keeps it on one line.
std::string Position(int x, int y) {
  // Built piece by piece: GCC 12 sees a false overlap in "(" + std::string.
  std::string p(1, '(');
  p += std::to_string(x);
  p += ',';
  p += std::to_string(y);
  p += ')';
  return p;
}

std::string SizeWords(const cv::Size& size) {
  return std::to_string(size.width) + "×" + std::to_string(size.height);
}

// "「path」（why）" for a file that failed to load; empty for one that loaded
// or for a capture, which has no file.
std::string FileAndWhy(LoadReason reason, const std::string& path) {
  if (reason == LoadReason::None) return {};
  if (path.empty()) return kEmptyFileName;
  return Quoted(path) + "（" + ReasonWords(reason) + "）";
}

bool Matchable(int depth) { return depth == CV_8U || depth == CV_32F; }

// One image of the pair as the texts name it: its role, its file (none for
// a capture) and, when loaded, its size, as in "検索画像「a.png」（800×600）".
std::string Named(const SearchOutcome& o, bool templ) {
  const bool capture = !templ && o.Job.Capture;
  const std::string& path = templ ? o.Job.TemplatePath : o.Job.ImagePath;
  const cv::Size size = templ ? o.TemplateSize : o.ImageSize;
  std::string text = templ ? kTemplateName : capture ? kCaptureName : kImageName;
  if (!capture && !path.empty()) text += Quoted(path);
  if (size.width > 0) text += "（" + SizeWords(size) + "）";
  return text;
}

// The two images on lines of their own, between what happened and what to
// do: "\r\nテンプレート画像「…」（w×h）\r\n検索画像「…」（w×h）\r\n".
std::string PairLines(const SearchOutcome& o) {
  return "\r\n" + Named(o, true) + "\r\n" + Named(o, false) + "\r\n";
}

// Why matching refused two loaded images, and what to do.
std::string RefusalText(const SearchOutcome& o) {
  const bool templ_bad = !Matchable(o.TemplateDepth);
  const bool image_bad = !Matchable(o.ImageDepth);
  if (templ_bad || image_bad) {
    const std::string who = templ_bad && image_bad ? Named(o, true) + kAnd + Named(o, false)
                            : templ_bad            ? Named(o, true)
                                                   : Named(o, false);
    const int depth = templ_bad ? o.TemplateDepth : o.ImageDepth;
    if (depth == CV_16U)
      return Fill(kSixteenBitRefused, {who, ReasonWords(LoadReason::SixteenBit), ReasonAdvice(LoadReason::SixteenBit)});
    return Fill(kFormatRefused, {who, ReasonAdvice(LoadReason::SixteenBit)});
  }
  if (o.TemplateChannels != o.ImageChannels) {
    const bool templ_grey = o.TemplateChannels == 1;
    return Fill(kChannelsDiffer, {kTemplateName, templ_grey ? kGrey : kColour, o.Job.Capture ? kCaptureName : kImageName,
                                  templ_grey ? kColour : kGrey, PairLines(o)});
  }
  if (o.TemplateDepth != o.ImageDepth) return Fill(kDepthsDiffer, {kTemplateName, kImageName, PairLines(o)});
  return kNoMemory;
}

}  // namespace

std::string MethodName(int choice) {
  switch (choice) {
    case 1: return kMethod1Name;
    case 3: return kMethod3Name;
    default: return kMethod2Name;
  }
}

std::string ValuesText(const SearchOutcome& o) {
  if (o.Failure != LoadFailure::None || o.Match.Status != MatchStatus::Matched) return {};
  return Fill(kValues, {Number(o.Match.MinValue), Number(o.Match.MaxValue), Str(o.Match.Score),
                        o.Match.Outputs.Found ? kFound : kNotFound});
}

namespace {

// The one T to set from the range that finds only the best: its middle
// (rounded up), away from the lower end, which lies just above another
// place's score.
int32_t MiddleT(int32_t from, int32_t to) { return static_cast<int32_t>(from + (int64_t{to} - from + 1) / 2); }

// "T = 19" for the range from to to.
std::string SetT(int32_t from, int32_t to) { return Fill(kOneT, {Str(MiddleT(from, to))}); }

// Why not the range's lower end, for a range of more than one T.
std::string MarginWhy(int32_t from, int32_t to) { return from == to ? "" : Fill(kMarginWhy, {Str(from), Str(to)}); }

// A likeness that counts as alike (kConvincingLikeness and above).
bool Alike(const BestJudgement& j) { return j.LikenessPercent >= kConvincingLikeness; }

// "18～20（3 通り）", "20（1 通り）" or "20 以下のすべて".
std::string RangeWords(const Separation& s) {
  if (!s.From) return Fill(kRangeAll, {Str(s.To)});
  const std::string to = Str(s.To), count = Fill(kRangeCount, {Str(s.Width)});
  if (*s.From == s.To) return to + count;
  // Word joiners: the range is not torn across two lines.
  return Str(*s.From) + "\u2060～\u2060" + to + count;
}

// "（テンプレートの (x,y) から w×h、比較の枠）": where a look-alike differs.
std::string RegionWords(const BestJudgement& j) {
  return Fill(kRegion, {Position(j.Region.x, j.Region.y), Str(j.Region.width), Str(j.Region.height)});
}

// The words for a verdict of rules 4 to 6 whose best placement is not
// convincing: what happened, and what to do, never a T that finds it.
std::string UnconvincingText(const SearchOutcome& o, const BestJudgement& j) {
  if (o.Match.Rule == 6) {
    // Method 3 alone may pick another place than the normalised methods,
    // which find the template: the template is there, the method is wrong.
    if (const int other = OtherMethodThatFindsIt(o)) {
      const BestJudgement k = JudgeBestPlacement(o, other);
      return Fill(kMethod3ElsewhereSwitch, {Position(j.X, j.Y), Str(other), Position(k.X, k.Y), Str(k.LikenessPercent),
                                            RecommendedMethod(o, 3) == other ? kRecommendedMark : kNotRecommendedMark});
    }
  }
  // Found at another size: the template was cut at another display scaling.
  if (o.Scaling) {
    const ScalingVerdict& v = *o.Scaling;
    return Fill(kScalingHeadline, {Str(v.Size.width), Str(v.Size.height), Str(v.Percent), Position(v.X, v.Y),
                                   Str(v.LikenessPercent)}) +
           kScalingAdvice;
  }
  const std::string text = j.LookAlike() ? Fill(kLookAlike, {Position(j.X, j.Y), Str(j.LikenessPercent), RegionWords(j)})
                           : Alike(j)    ? Fill(kAlikeButWide, {Position(j.X, j.Y), Str(j.LikenessPercent)})
                                         : Fill(kMaybeAbsent, {Position(j.X, j.Y), Str(j.LikenessPercent)});
  if (o.Match.Rule == 6) return text + kMethod3StillFound + (o.ScalingPending ? kScalingPending : "");
  const std::string t = Str(o.Job.ThresholdOffset);
  const std::string past = Str(int64_t{o.Match.Score} + 1);
  // Until the sweep has answered, the words say that it is still looking.
  const char* pending = o.ScalingPending ? kScalingPending : "";
  if (j.LookAlike()) {
    if (o.Match.Outputs.Found) return text + Fill(kLookAlikeFound, {t, past}) + kLookAlikeAdvice + pending;
    return text + Fill(kRightlyNotFound, {t}) + kLookAlikeAdvice + pending;
  }
  if (o.Match.Outputs.Found) return text + Fill(kAbsentFound, {t, past}) + pending;
  return text + Fill(kRightlyNotFound, {t}) + kCheckOnAScreenWithIt + pending;
}

}  // namespace

std::string RangeText(const SearchOutcome& o) {
  const std::string templ = FileAndWhy(o.TemplateReason, o.Job.TemplatePath);
  const std::string image = FileAndWhy(o.ImageReason, o.Job.ImagePath);
  switch (o.Failure) {
    case LoadFailure::Template:
      return std::string(kCannotLoad) + "：" + kTemplateName + templ + "。\r\n" + ReasonAdvice(o.TemplateReason);
    case LoadFailure::Image:
      return std::string(kCannotLoad) + "：" + kImageName + image + "。\r\n" + ReasonAdvice(o.ImageReason);
    case LoadFailure::Both:
      return Fill(kBothFailed, {kTemplateName, kImageName}) + kTemplateName + templ + "\r\n" + kImageName + image +
             "\r\n" + ReasonAdvice(o.TemplateReason) +
             (o.ImageReason == o.TemplateReason ? "" : ReasonAdvice(o.ImageReason));
    case LoadFailure::None: break;
  }
  switch (o.Match.Status) {
    case MatchStatus::TemplateLarger:
      return Fill(kTemplateLarger, {kTemplateName, o.Job.Capture ? kCaptureName : kImageName, PairLines(o)});
    case MatchStatus::Refused: return RefusalText(o);
    case MatchStatus::Matched: break;
  }
  switch (o.Match.Rule) {
    case 1: return std::string(kNever) + kRule1;
    case 2: return std::string(kNever) + kRule2;
    case 3: return std::string(kNever) + kRule3;
    case 4:
    case 5: {
      const BestJudgement j = JudgeBestPlacement(o);
      if (!j.Convincing) return UnconvincingText(o, j);
      const std::string score = Str(o.Match.Score);
      std::string text =
          Fill(kFoundUpTo, {score, Str(o.Job.ThresholdOffset), o.Match.Outputs.Found ? kFound : kNotFound});
      if (o.Match.Outputs.Found) {
        // Found, but not alone: the warning below says where else.
        const AmbiguityVerdict a = Ambiguity(o);
        if (a.Rival && a.Rival->Found) return text + Fill(kAlsoFoundThere, {Position(a.Rival->X, a.Rival->Y)});
        if (a.Passing) {
          // Another place passes T, but looks nothing like the template.
          text += Fill(kPassing, {Position(a.Passing->X, a.Passing->Y),
                                  Str(static_cast<int64_t>(std::floor(a.Passing->Likeness.value_or(0) * 100 + 0.5)))});
          if (a.OnlyBestFrom) text += Fill(kPassingCure, {SetT(*a.OnlyBestFrom, a.OnlyBestTo)});
        }
        return text;
      }
      // What to do: the T that find the best alone, when the advice knows.
      text += Fill(kScoreShort, {score});
      const Separation s = SeparationOf(o, MethodChoice(o.Job.MethodNo));
      if (!o.Methods[MethodChoice(o.Job.MethodNo) - 1].Best || (s.Any && !s.From))
        return text + Fill(kFoundAtOrBelow, {score});
      if (s.Any) return text + Fill(kOnlyBestWith, {SetT(*s.From, s.To), MarginWhy(*s.From, s.To)});
      return text + Fill(kFoundButOthersToo, {score});
    }
    case 6: {
      const BestJudgement j = JudgeBestPlacement(o);
      if (!j.Convincing) return UnconvincingText(o, j);
      return kMethod3Always;
    }
    default: return std::string(kNever) + kNotANumber;
  }
}

std::string CutText(const SearchOutcome& o) {
  if (!o.Job.CutTemplate) return {};
  std::string text = Fill(kCutNote, {Str(o.Job.Cut.width), Str(o.Job.Cut.height), Position(o.Job.Cut.x, o.Job.Cut.y)});
  if (!o.NeedsEnlargement) return text;
  text += "\r\n";
  if (o.ProposalPending) return text + kProposalPending;
  if (!o.Proposal) return text;
  const Enlargement& e = *o.Proposal;
  if (!e.Proposed) return text + (e.Identical ? kProposalIdentical : kProposalNoBetter);
  const std::string at = Position(e.Cut.x, e.Cut.y);
  if (e.Reaches)
    return text + Fill(kProposal, {at, Str(e.Cut.width), Str(e.Cut.height), Str(MiddleT(e.From, e.To)), Str(e.From),
                                   Str(e.To), Str(e.Width)});
  return text + Fill(kProposalWidest, {at, Str(e.Cut.width), Str(e.Cut.height), Str(e.Width), Str(e.From), Str(e.To)});
}

std::string ThresholdTextHint() { return Fill(kThresholdHint, {Str(kMinThreshold), Str(kMaxThreshold)}); }

namespace {

std::string PlacementLine(const Placement& p) {
  return Fill(kPlacementLine,
              {Str(p.Rank), Str(p.X), Str(p.Y), Number(p.Value), Str(p.Score), p.Found ? kFoundShort : kNotFoundShort});
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    if (!text.empty()) text += "\r\n";
    text += line;
  }
  return text;
}

}  // namespace

std::string PlacementsText(const SearchOutcome& o) {
  std::vector<std::string> lines;
  for (const Placement& p : o.Placements) lines.push_back(PlacementLine(p));
  return JoinLines(lines);
}

std::string AmbiguityWarning(const SearchOutcome& o) {
  const AmbiguityVerdict a = Ambiguity(o);
  if (!a.Rival) return {};
  const Placement& best = o.Placements[0];
  const Placement& r = *a.Rival;
  std::string first = Fill(kWarningHead, {Str(r.Rank), Str(r.X), Str(r.Y)});
  if (r.Found) first += Fill(kWarningAlsoFound, {Str(o.Job.ThresholdOffset)});
  else first += Fill(kWarningClose, {Str(r.Score), Str(best.Score), Str(int64_t{best.Score} - r.Score)});
  std::string second;
  if (MethodFromNumber(o.Job.MethodNo) == MatchMethod::CCoeff) {
    const int recommended = RecommendedMethod(o, 3);
    second = std::string(kWarningMethod3) + (recommended != 0 ? Fill(kUseRecommended, {Str(recommended)}) : kNoMethodNarrows);
  } else if (a.OnlyBestFrom) {
    second = Fill(kOnlyBestWithShort, {SetT(*a.OnlyBestFrom, a.OnlyBestTo), MarginWhy(*a.OnlyBestFrom, a.OnlyBestTo)});
  } else {
    second = kNoTNarrows;
  }
  return first + "\r\n" + second;
}

namespace {

// The indented line under a method's result line: its verdict at the job's
// T, the gap, and the T that find only the best.
std::string MethodDetail(const SearchOutcome& o, int choice) {
  const MethodAdvice& m = o.Methods[choice - 1];
  std::string line = kDetailIndent;
  if (!m.Best) return line + kDetailNoMatch;
  if (m.Rule < 4) return line + kDetailNever;
  const BestJudgement j = JudgeBestPlacement(o, choice);
  const std::string percent = Fill(kLikeness, {Str(j.LikenessPercent)});
  const std::string unlike = (j.LookAlike() ? kDetailLookAlike : Alike(j) ? kDetailAlikeButWide : kDetailUnlike) + percent;
  // Method 3 has no T to narrow anything with.
  if (choice == 3) return line + kDetailMethod3 + (j.Convincing ? "" : kDetailMethod3Best + unlike);
  line += Fill(kDetailAtT, {m.Best->Found ? kFoundShort : kNotFoundShort, Str(o.Job.ThresholdOffset)});
  const Separation s = SeparationOf(o, choice);
  line += s.Gap ? Fill(kDetailGap, {Str(*s.Gap)}) : std::string(kDetailNoRunnerUp);
  if (!j.Convincing)
    return line + (j.LookAlike() ? kDetailLookAlikeNoT : Alike(j) ? kDetailWideNoT : kDetailUnlikeNoT) + percent;
  return line + Fill(kDetailOnlyBest, {s.Any ? RangeWords(s) : kNone});
}

// Why the recommended method is recommended, or that none is.
std::string RecommendationLine(const SearchOutcome& o, int recommended) {
  if (recommended == 0) {
    // Why none: the best placements are no template (the verdict's words
    // say so and what to do), or they are, but a twin scores as high.
    const BestJudgement one = JudgeBestPlacement(o, 1), two = JudgeBestPlacement(o, 2);
    if (!one.Convincing && !two.Convincing) {
      if (one.LookAlike() || two.LookAlike()) return std::string(kNoneRecommendedLookAlike) + kLookAlikeAdvice;
      if (Alike(one) || Alike(two)) return std::string(kNoneRecommendedWide) + kLookAlikeAdvice;
      return std::string(kNoneRecommendedUnlike) + kCheckOnAScreenWithIt;
    }
    return kNoneRecommendedTwins;
  }
  const Separation s = SeparationOf(o, recommended), other = SeparationOf(o, 3 - recommended);
  const bool same = other.Any && other.Width == s.Width;
  if (!s.From)
    return Fill(kRecommendationUnbounded, {Str(recommended), Str(s.To)}) +
           (same ? Fill(kSameWidthUnbounded, {Str(3 - recommended)}) : std::string(kWidestUnbounded));
  return Fill(kRecommendation, {Str(recommended), Str(s.Width)}) +
         (same ? Fill(kSameWidth, {Str(3 - recommended)}) : std::string(kWidest));
}

}  // namespace

std::string MethodTableText(const SearchOutcome& o, int selected_choice) {
  const bool detailed = o.Failure == LoadFailure::None && o.Match.Status == MatchStatus::Matched &&
                        (o.Methods[0].Best || o.Methods[1].Best || o.Methods[2].Best);
  const int recommended = detailed ? RecommendedMethod(o, selected_choice) : 0;
  std::vector<std::string> lines;
  for (int choice = 1; choice <= 3; ++choice) {
    lines.push_back(Fill(kMethodLine, {choice == selected_choice ? kSelected : kNotSelected, Str(choice),
                                       MethodName(choice), choice == recommended ? kRecommendedTag : "",
                                       o.MethodLines[choice - 1]}));
    if (detailed) lines.push_back(MethodDetail(o, choice));
  }
  if (detailed) lines.push_back(RecommendationLine(o, recommended));
  return JoinLines(lines);
}

std::string Method3Note(const SearchOutcome& o) {
  if (o.Failure != LoadFailure::None || o.Match.Status != MatchStatus::Matched) return {};
  std::string note = kMethod3Note;
  auto at = [](const MatchOutputs& m) { return Position(m.MatchX, m.MatchY); };
  // A method placed the template when it reached a verdict: its result line
  // then carries the template's size.
  auto placed = [&](int i) { return o.MethodPlacements[i].TemplateWidth > 0; };
  const MatchOutputs& third = o.MethodPlacements[2];
  if (!placed(2) || (!placed(0) && !placed(1))) return note;
  std::string differ;
  for (int i : {0, 1}) {
    if (!placed(i)) continue;
    const MatchOutputs& m = o.MethodPlacements[i];
    if (m.MatchX == third.MatchX && m.MatchY == third.MatchY) continue;
    differ += Fill(kMethod3OtherAt, {Str(i + 1), at(m)});
  }
  if (differ.empty()) return note + Fill(kMethod3Same, {at(third)});
  note += Fill(kMethod3Differs, {at(third), differ});
  // What to do only while method 3 is selected, and only what helps.
  if (MethodChoice(o.Job.MethodNo) != 3) return note;
  const int recommended = RecommendedMethod(o, 3);
  // No method at all when none tells the best apart (twins): the warning
  // and the table say so.
  if (recommended != 0) return note + Fill(kUseRecommendedNote, {Str(recommended)});
  return note;
}

std::string LoadFailureText(LoadReason reason, const std::string& path) {
  if (reason == LoadReason::None) return {};
  if (path.empty()) return kLoadFailureNoName;
  return Fill(reason == LoadReason::SixteenBit ? kReadNotMatched : kLoadFailure,
              {Quoted(path), ReasonWords(reason), ReasonAdvice(reason)});
}

Legend HeatLegend(const SearchOutcome& o) {
  Legend l;
  l.LowerIsBetter = MethodFromNumber(o.Job.MethodNo) == MatchMethod::SqDiffNormed;
  if (o.Match.Status != MatchStatus::Matched) return l;
  // Worked out with the map on the worker thread; without it the extremes
  // are all there is.
  const HeatScale scale = o.Heat ? *o.Heat
                                 : HeatScale{l.LowerIsBetter ? o.Match.MaxValue : o.Match.MinValue,
                                             l.LowerIsBetter ? o.Match.MinValue : o.Match.MaxValue, false};
  l.Min = std::min(scale.Worse, scale.Better);
  l.Max = std::max(scale.Worse, scale.Better);
  l.FromPercentile = scale.FromPercentile;
  const char* better = l.LowerIsBetter ? kLowerIsBetter : kHigherIsBetter;
  l.Text = scale.FromPercentile
               ? Fill(kLegendPercentile, {Str(100 - kHeatPercentile), Number(scale.Worse), Number(scale.Better), better})
               : Fill(kLegendExtremes, {Number(scale.Worse), Number(scale.Better), better});
  return l;
}

std::string HoverText(const SearchOutcome& o, int x, int y) {
  const std::optional<Placement> p = PlacementAt(o, x, y);
  if (!p) return {};
  std::string text =
      Fill(kHover, {Str(p->X), Str(p->Y), Number(p->Value), Str(p->Score), p->Found ? kFoundShort : kNotFoundShort});
  if (p->Rank == 1 && !JudgeBestPlacement(o).Convincing) return text + kHoverBestInDoubt;
  if (p->Rank > 0) text += Fill(kHoverRank, {Str(p->Rank)});
  return text;
}

}  // namespace imagefinder::viewer
