#pragma once
// The match viewer's decisions about a search, apart from their words
// (words.h): which method the viewer offers for a number, whether the macro
// may find another place, how well each method isolates its best placement
// and which one to recommend.

#include <cstdint>
#include <optional>

#include "viewer/search.h"

namespace imagefinder::viewer {

// The method as the viewer offers it: 1, 2 or 3. Every other number acts as
// 2, as it does in the finder.
int MethodChoice(int32_t MethodNo);

// Whether RangeText is a warning (red) rather than a success (green): an
// image not loaded or not matched, not found, a best placement that is not
// convincing, or another placement found at the same T.
bool RangeTextWarns(const SearchOutcome& o);

// The warning's rule on its own. Rival: the first runner-up, best first,
// that counts as found at the job's T or whose score is at most 5 below the
// best's; none when the best is rejected by rules 1 to 3 (nothing is ever
// found then), when the best placement is not convincing
// (JudgeBestPlacement: RangeText says so, and no T is to be proposed for
// it) or without runner-ups. Runner-ups that rules 1 to 3 reject never
// rival, nor do those that do not look like the template (their likeness
// below kLookAlikeLikeness: a blank area that a small change of the screen
// does not turn into the template). Passing: the first of those that counts
// as found at the job's T (Pixseek answers only the best, but would answer
// it were the best gone). OnlyBestFrom to OnlyBestTo: the offsets T at which the best counts
// as found and no runner-up does, when there are any (methods 1 and 2 only;
// method 3 has no threshold).
struct AmbiguityVerdict {
  std::optional<Placement> Rival;
  std::optional<Placement> Passing;
  std::optional<int32_t> OnlyBestFrom;
  int32_t OnlyBestTo = 0;
};
AmbiguityVerdict Ambiguity(const SearchOutcome& o);

// How well one method (1 to 3) separates its best placement from the rest
// (SearchOutcome::Methods). Gap: the best's score minus that of the
// strongest runner-up that the rules score; none without a verdict scored by
// rules 4 to 6 or without such a runner-up. Any: some T finds the best and
// no other placement: methods 1 and 2 only, the best scored by rules 4 or 5,
// convincing (JudgeBestPlacement), and every runner-up scoring below it.
// Those T run from From (the runner-up's score + 1; none when no runner-up
// is scored, so every T up to To) to To (the best's score); Width counts
// them (INT64_MAX when unbounded, 0 without Any).
struct Separation {
  std::optional<int32_t> Gap;
  bool Any = false;
  std::optional<int32_t> From;
  int32_t To = 0;
  int64_t Width = 0;
};
Separation SeparationOf(const SearchOutcome& o, int choice);

// The method (1 or 2) whose best placement is separated by the widest range
// of T (Separation::Width); on a tie the selected choice if it is one of
// them, else the lower. 0 when neither has any such T. Method 3 never.
int RecommendedMethod(const SearchOutcome& o, int selected_choice);

// The method (1 or 2) whose best placement is the template (convincing)
// at another place than method 3's, the recommended one first; 0 when none.
int OtherMethodThatFindsIt(const SearchOutcome& o);

}  // namespace imagefinder::viewer
