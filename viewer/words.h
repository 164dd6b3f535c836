#pragma once
// What the match viewer says about a search, in Japanese (UTF-8). Its
// decisions are in advice.h, the parsing of its input in input.h, its stored
// settings in settings.h, the displays it captures in capture_displays.h.

#include <string>

#include "viewer/search.h"

namespace imagefinder::viewer {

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

// For a template cut from the search image (SearchJob::CutTemplate): where
// it was cut and how to keep it, and when it is not convincing as unique,
// the enlargement proposed (SearchOutcome::Proposal) with its T, or why
// none helps. Empty for a template from a file.
std::string CutText(const SearchOutcome& o);

// The sentence to show when the T box holds something else: what it accepts,
// naming the range.
std::string ThresholdTextHint();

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
