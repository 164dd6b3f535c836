#include "viewer/advice.h"

#include <algorithm>

namespace imagefinder::viewer {
namespace {

// Whether the rules scored the placement by its value (rules 4 to 6); the
// first three reject it whatever T is.
bool Scored(const Verdict& v) { return v.Rule >= 4; }

}  // namespace

int MethodChoice(int32_t MethodNo) { return MethodNo == 1 || MethodNo == 3 ? MethodNo : 2; }

int OtherMethodThatFindsIt(const SearchOutcome& o) {
  const MatchOutputs& third = o.MethodPlacements[2];
  const int recommended = RecommendedMethod(o, 3);
  for (int choice : {recommended, 1, 2}) {
    if (choice == 0) continue;
    const BestJudgement j = JudgeBestPlacement(o, choice);
    if (j.Judged && j.Convincing && (j.X != third.MatchX || j.Y != third.MatchY)) return choice;
  }
  return 0;
}


bool RangeTextWarns(const SearchOutcome& o) {
  if (o.Failure != LoadFailure::None || o.Match.Status != MatchStatus::Matched) return true;
  if (!o.Match.Outputs.Found || !JudgeBestPlacement(o).Convincing) return true;
  const AmbiguityVerdict a = Ambiguity(o);
  return a.Rival && a.Rival->Found;
}

AmbiguityVerdict Ambiguity(const SearchOutcome& o) {
  AmbiguityVerdict a;
  if (o.Placements.size() < 2 || o.Match.Status != MatchStatus::Matched) return a;
  const MatchMethod method = MethodFromNumber(o.Job.MethodNo);
  auto verdict = [&](const Placement& p) {
    return JudgePlacement(o.Match, method, p.Value, p.X, p.Y, o.Job.ThresholdOffset);
  };
  const Placement& best = o.Placements[0];
  if (!Scored(verdict(best)) || !JudgeBestPlacement(o).Convincing) return a;
  // Runner-ups that rules 1 to 3 reject are never found and never compete.
  std::optional<int32_t> highest;
  for (size_t i = 1; i < o.Placements.size(); ++i) {
    const Placement& p = o.Placements[i];
    if (!Scored(verdict(p))) continue;
    if (!highest || p.Score > *highest) highest = p.Score;
    const bool close = int64_t{best.Score} - p.Score <= 5;
    const bool unlike = p.Likeness && *p.Likeness * 100 < kLookAlikeLikeness;
    if (unlike) {
      if (!a.Passing && p.Found) a.Passing = p;
      continue;
    }
    if (!a.Rival && (p.Found || close)) a.Rival = p;
  }
  if (!a.Rival && !a.Passing) return a;
  // Rules 4 and 5 find a placement exactly when its score is at least T, so
  // only the best is found for T above every runner-up's score and up to
  // the best's. Method 3 has no threshold.
  if (method != MatchMethod::CCoeff && highest && *highest < best.Score) {
    a.OnlyBestFrom = *highest + 1;
    a.OnlyBestTo = best.Score;
  }
  return a;
}

Separation SeparationOf(const SearchOutcome& o, int choice) {
  Separation s;
  if (choice < 1 || choice > 3) return s;
  const MethodAdvice& m = o.Methods[choice - 1];
  if (!m.Best || m.Rule < 4) return s;
  if (m.RunnerUp) s.Gap = static_cast<int32_t>(
      std::clamp<int64_t>(int64_t{m.Best->Score} - m.RunnerUp->Score, INT32_MIN, INT32_MAX));
  if (choice == 3 || !JudgeBestPlacement(o, choice).Convincing) return s;
  if (m.RunnerUp && m.RunnerUp->Score >= m.Best->Score) return s;
  s.Any = true;
  s.To = m.Best->Score;
  if (m.RunnerUp) {
    s.From = m.RunnerUp->Score + 1;
    s.Width = int64_t{s.To} - *s.From + 1;
  } else {
    s.Width = INT64_MAX;
  }
  return s;
}

int RecommendedMethod(const SearchOutcome& o, int selected_choice) {
  const Separation one = SeparationOf(o, 1), two = SeparationOf(o, 2);
  if (!one.Any && !two.Any) return 0;
  if (one.Width != two.Width) return one.Width > two.Width ? 1 : 2;
  return selected_choice == 2 ? 2 : 1;
}

}  // namespace imagefinder::viewer
