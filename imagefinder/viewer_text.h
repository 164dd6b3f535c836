#pragma once
// The match viewer's own rules, apart from its window: what it says about a
// search (in Japanese, UTF-8), the command it copies for a macro, how its
// command line and dropped files fill the fields, and its stored settings.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "imagefinder/viewer_search.h"

namespace imagefinder::viewer {

// The method as the viewer offers it: 1, 2 or 3. Every other number acts as
// 2, as it does in the finder.
int MethodChoice(int32_t MethodNo);

// "正規化二乗差", "正規化相互相関", "相関係数" for the choices 1, 2, 3.
std::string MethodName(int choice);

// The verdict's line: MinValue, MaxValue, the score and found or not; empty
// when the images could not be loaded or matched.
std::string ValuesText(const SearchOutcome& o);

// In words, the offsets T for which this search counts as found, and what
// the current T gives: for methods 1 and 2 T at most the Score; method 3 found for
// every T; rules 1 to 3 never, naming the rule. When an image failed to load
// or the images cannot be matched, what went wrong instead, beginning with
// "画像を読み込めません" and naming the file for a failed load.
std::string RangeText(const SearchOutcome& o);

// Pixseek.exe "<template>" "<image>" <method> <T>: the paths in double
// quotes as a player passes them (a trailing backslash doubled, so that it
// does not escape the closing quote), the numbers in decimal.
std::string PixseekCommand(const std::string& PixseekPath, const std::string& TemplatePath,
                           const std::string& ImagePath, int32_t MethodNo, int32_t ThresholdOffset);

// T as typed in the viewer: a whole decimal number, optionally signed and
// surrounded by spaces, within T's range; nothing otherwise.
std::optional<int32_t> ParseThresholdText(const std::string& text);
// What the T box takes, in a sentence for the status line.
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

// The viewer's settings, stored as strings under names of their own. A
// value that is missing or does not read as its kind keeps the default.
struct ViewerSettings {
  // The window's normal (not maximised) frame in screen pixels; only when
  // all four are stored and the size is positive.
  struct Frame {
    int32_t Left, Top, Width, Height;
  };
  std::optional<Frame> Bounds;
  bool Maximized = false;
  std::string LastFolder;
  int MethodChoice = 1;
  int32_t ThresholdOffset = 0;
  bool HeatMap = false;
};
ViewerSettings ParseSettings(const std::map<std::string, std::string>& values);
std::map<std::string, std::string> SettingsValues(const ViewerSettings& settings);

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
// found then) or without runner-ups. Runner-ups that rules 1 to 3 reject
// never rival. OnlyBestFrom to OnlyBestTo: the offsets T at which the best
// counts as found and no runner-up does, when there are any (methods 1 and
// 2 only; method 3 has no threshold).
struct AmbiguityVerdict {
  std::optional<Placement> Rival;
  std::optional<int32_t> OnlyBestFrom;
  int32_t OnlyBestTo = 0;
};
AmbiguityVerdict Ambiguity(const SearchOutcome& o);

// Three lines, methods 1 to 3: "●" for the selected choice (1 to 3), "○"
// for the others, the method's number and name, and last its result line
// (which holds its placement), as in "○ 方式 2（正規化相互相関）　20,10,8,14,10,true".
std::string MethodTableText(const SearchOutcome& o, int selected_choice);

// Method 3 always reports found and its placement is not normalised: it can
// differ from that of methods 1 and 2; and whether it does here.
std::string Method3Note(const SearchOutcome& o);

// Why the file at the path could not be loaded, naming it; empty for None.
std::string LoadFailureText(LoadReason reason, const std::string& path);

// The heat map's legend: the map's extremes and which end is the better fit.
struct Legend {
  double Min = 0, Max = 0;
  bool LowerIsBetter = false;
  std::string Text;  // e.g. "低いほど一致（最小 0.000000 ～ 最大 0.812345）"; empty without a map
};
Legend HeatLegend(const SearchOutcome& o);

// The status line for the placement under the mouse pointer (top-left
// corner at (x, y), in image pixels): its value, score and verdict; empty
// outside the score map.
std::string HoverText(const SearchOutcome& o, int x, int y);

}  // namespace imagefinder::viewer
