#pragma once
// The match viewer's own rules, apart from its window: what it says about a
// search (in Japanese, UTF-8), the command it copies for a macro, how its
// command line and dropped files fill the fields (its stored settings are in
// settings.h, the displays it captures in capture_displays.h).

#include <cstdint>
#include <climits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "viewer/search.h"

namespace imagefinder::viewer {

// The method as the viewer offers it: 1, 2 or 3. Every other number acts as
// 2, as it does in the finder.
int MethodChoice(int32_t MethodNo);

// "正規化二乗差", "正規化相互相関", "相関係数" for the choices 1, 2, 3.
std::string MethodName(int choice);

// The verdict's line: MinValue, MaxValue, the score and found or not; empty
// when the images could not be loaded or matched.
std::string ValuesText(const SearchOutcome& o);

// What the verdict means and what to do, in one or two lines. For a
// verdict: methods 1 and 2 "T が <Score> 以下なら見つかります（今の T = …）",
// followed, when not found at the job's T, by the T that finds it; method 3
// "T に関係なく見つかります"; rules 1 to 3 "どの T でも見つかりません：" with
// what happened and what to do (for rule 1: the template is matched exactly
// in the top-left corner; cut it from elsewhere or search a larger image).
// Found at the job's T together with another placement: a second line
// naming it ("ただし今の T ではほかの位置 … も見つかります"). When the best
// placement is not convincing (JudgeBestPlacement), instead, for a
// look-alike, "最良の位置 … はテンプレートに似ていますが、同じではありません："
// with its likeness and where it differs, else "テンプレートはこの画面にない
// かもしれません：" with its likeness; for methods 1 and 2 never a T that
// finds it but the T from which it is not found, and what to do instead (a
// template from a screen that shows it, or a larger one that takes in what
// tells the two apart). Under method 3, when method 1 or 2 finds the
// template (convincing) at another place, neither: that method 3 picks
// another place, and which method to switch to. When an image failed to load, "画像を読み込めません：" naming the
// file and why; when the images cannot be matched, "照合できません：" or
// (16-bit samples) that the file was read but cannot be matched, naming the
// files, their sizes and which one is grey; each with what to do.
std::string RangeText(const SearchOutcome& o);

// Whether RangeText is a warning (red) rather than a success (green): an
// image not loaded or not matched, not found, a best placement that is not
// convincing, or another placement found at the same T.
bool RangeTextWarns(const SearchOutcome& o);

// "<Pixseek> "<template>" "<image>" <method> <T>": Pixseek's full path and
// the images' paths in double quotes as a player passes them (a trailing
// backslash doubled, so that it does not escape the closing quote), the
// numbers in decimal. An empty PixseekPath gives the bare "Pixseek.exe".
std::string PixseekCommand(const std::string& PixseekPath, const std::string& TemplatePath,
                           const std::string& ImagePath, int32_t MethodNo, int32_t ThresholdOffset);

// The threshold offset T typed in the box: an optional sign ("+" or "-") and
// decimal digits, spaces and tabs around them allowed, within T's range
// (kMinThreshold to kMaxThreshold, Pixseek's 32-bit range); nothing for any
// other text (empty, letters, a fraction, out of range).
constexpr int32_t kMinThreshold = INT32_MIN;
constexpr int32_t kMaxThreshold = INT32_MAX;
std::optional<int32_t> ParseThresholdText(const std::string& text);

// The sentence to show when the T box holds something else: what it accepts,
// naming the range.
std::string ThresholdTextHint();

// The command line after the program's name: [template] [search image]
// [method] [T], each optional from the end; the numbers converted as Pixseek
// converts them. Arguments beyond the fourth are ignored.
struct ViewerArguments {
  std::optional<std::string> TemplatePath;
  std::optional<std::string> ImagePath;
  std::optional<int32_t> MethodNo;
  std::optional<int32_t> ThresholdOffset;
};
ViewerArguments ParseArguments(const std::vector<std::string>& args);

// Where dropped files go: each fills the next empty field, the template's
// first. With both fields filled, one file replaces the search image, and
// two or more replace the template and the search image in that order.
// Files beyond the fields are ignored.
struct DropTargets {
  std::optional<std::string> TemplatePath;
  std::optional<std::string> ImagePath;
};
DropTargets PlaceDroppedFiles(bool template_empty, bool image_empty, const std::vector<std::string>& files);

// The folder of a path, up to and without its last "\", "/" or ":" (the
// drive's colon is kept); empty when it names no folder.
std::string FolderOf(const std::string& path);

// The advice, in Japanese; several lines are joined by "\r\n" (edit
// controls), with no line break at the end.

// One line per placement, best first: rank, x, y, the map's value, the score
// and whether it counts as found at the job's T, as in
// "2 位　(48, 11)　値 0.006589　スコア 19　見つかる". Empty without placements.
std::string PlacementsText(const SearchOutcome& o);

// Empty, or the warning that the macro may find another place: a runner-up
// would also count as found at the job's T, or its score comes within 5
// points of the best's. It names the first such runner-up and the offsets T
// at which only the best counts as found, or says that no T does.
std::string AmbiguityWarning(const SearchOutcome& o);

// The warning's rule on its own. Rival: the first runner-up, best first,
// that counts as found at the job's T or whose score is at most 5 below the
// best's; none when the best is rejected by rules 1 to 3 (nothing is ever
// found then), when the best placement is not convincing
// (JudgeBestPlacement: RangeText says so, and no T is to be proposed for
// it) or without runner-ups. Runner-ups that rules 1 to 3 reject never
// rival. OnlyBestFrom to OnlyBestTo: the offsets T at which the best counts
// as found and no runner-up does, when there are any (methods 1 and 2 only;
// method 3 has no threshold).
struct AmbiguityVerdict {
  std::optional<Placement> Rival;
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

// For each method, first "●" for the selected choice (1 to 3) or "○", its
// number and name, "【おすすめ】" for the recommended one, and last its result
// line (which holds its placement), as in
// "○ 方式 2（正規化相互相関）　20,10,8,14,10,true"; when the search reached
// a verdict, under it an indented line with its verdict at the job's T, the
// gap to the strongest runner-up and the T where only the best is found;
// last a line naming the recommended method and why, or saying that no
// method isolates the best and what to do.
std::string MethodTableText(const SearchOutcome& o, int selected_choice);

// Method 3 always reports found and its placement is not normalised: it can
// differ from that of methods 1 and 2; and whether it does here, the places
// written as "(x,y)", which a wrapping label keeps on one line; where it
// does and method 3 is selected, the method to use instead (the
// recommended one, else one that finds the template), or nothing when none
// helps. Empty unless the search reached a verdict.
std::string Method3Note(const SearchOutcome& o);

// Why the file at the path could not be loaded (or, SixteenBit, read but not
// matched), naming it, as "「path」を読み込めません：<why>" or
// "「path」は読み込めましたが照合できません：<why>", followed by what to do in
// brackets; empty for None.
std::string LoadFailureText(LoadReason reason, const std::string& path);

// The heat map's legend: the values at the ends of its colour scale
// (HeatScaleOf; Min the lower, Max the higher), which end is the better fit,
// and in Text which scale is used, e.g. "色：上位 10 % の境 0.012345（青）～
// 最良 0.000000（赤）、それより悪い値はすべて青（低いほど一致）"; Text is
// empty without a map.
struct Legend {
  double Min = 0, Max = 0;
  bool LowerIsBetter = false;
  bool FromPercentile = false;
  std::string Text;
};
Legend HeatLegend(const SearchOutcome& o);

// The status line for the placement under the mouse pointer (top-left
// corner at (x, y), in image pixels): its value, score and verdict, its rank,
// and for the best placement when it is not convincing that it may not be
// the template; empty outside the score map.
std::string HoverText(const SearchOutcome& o, int x, int y);

}  // namespace imagefinder::viewer
