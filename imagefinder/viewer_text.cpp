#include "imagefinder/viewer_text.h"

#include <cstdio>
#include <limits>

#include <opencv2/core.hpp>

#include "imagefinder/finder_io.h"

namespace imagefinder::viewer {
namespace {

constexpr char kCannotLoad[] = "画像を読み込めません";
constexpr char kTemplateName[] = "テンプレート画像";
constexpr char kImageName[] = "検索画像";

// Six decimals, in a fixed buffer: snprintf cuts a longer number off but still terminates it.
std::string Number(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6f", v);
  return buf;
}

// Why a file did not load, in a few words.
std::string ReasonWords(LoadReason reason) {
  switch (reason) {
    case LoadReason::None: break;
    case LoadReason::Missing: return "ファイルがありません";
    case LoadReason::Unreadable: return "ファイルを開けません（使用中か、読む権限がありません）";
    case LoadReason::Unsupported: return "BMP・PNG・JPEG のどれでもありません";
    case LoadReason::SixteenBit: return "16 ビットの画像は照合できません（8 ビットで保存してください）";
    case LoadReason::Damaged: return "ファイルが壊れています";
    case LoadReason::TooLarge: return "大きすぎて読み込めません";
  }
  return {};
}

std::string Quoted(const std::string& path) { return "「" + path + "」"; }

// "「path」（why）" for a file that failed to load; empty for one that loaded
// or for a capture, which has no file.
std::string FileAndWhy(LoadReason reason, const std::string& path) {
  if (reason == LoadReason::None) return {};
  if (path.empty()) return "（ファイル名が空です）";
  return Quoted(path) + "（" + ReasonWords(reason) + "）";
}

// The depths that OpenCV's matchTemplate accepts. The -1 of an image that was not loaded fails
// here too.
bool Matchable(int depth) { return depth == CV_8U || depth == CV_32F; }

std::string DepthWords(int depth) { return depth == CV_16U ? "16 ビットの画像は照合できません" : "この形式の画像は照合できません"; }

// Why matching refused two loaded images.
std::string RefusalText(const SearchOutcome& o) {
  const bool templ_bad = !Matchable(o.TemplateDepth);
  const bool image_bad = !Matchable(o.ImageDepth);
  // The files by name, where there are files (a capture has none).
  const std::string templ_file = o.Job.TemplatePath.empty() ? "" : "：" + Quoted(o.Job.TemplatePath);
  const std::string image_file = o.Job.Capture || o.Job.ImagePath.empty() ? "" : "：" + Quoted(o.Job.ImagePath);
  if (templ_bad && image_bad)
    return std::string(kCannotLoad) + "：" + kTemplateName + "と" + kImageName + "（" + DepthWords(o.ImageDepth) + "）" +
           templ_file + image_file;
  if (templ_bad)
    return std::string(kCannotLoad) + "：" + kTemplateName + "（" + DepthWords(o.TemplateDepth) + "）" + templ_file;
  if (image_bad) return std::string(kCannotLoad) + "：" + kImageName + "（" + DepthWords(o.ImageDepth) + "）" + image_file;
  if (o.TemplateChannels != o.ImageChannels)
    return std::string("照合できません：") + kTemplateName + "と" + kImageName + "の一方がグレー、他方がカラーです";
  if (o.TemplateDepth != o.ImageDepth)
    return std::string("照合できません：") + kTemplateName + "と" + kImageName + "の色の深さが違います";
  return "照合できません：メモリが足りません";
}

// Reads the whole text as a decimal int32_t, with a minus sign as the one extra allowed. Blanks, a
// plus sign, a lone "-" and trailing characters give nothing, so a damaged setting is told apart
// from a real 0.
std::optional<int32_t> StrictInt(const std::string& text) {
  if (text.empty()) return std::nullopt;
  size_t i = text[0] == '-' ? 1 : 0;
  if (i == text.size()) return std::nullopt;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    v = v * 10 + (text[i] - '0');
    // Checked at every digit, so v is at most 2147483648 before the next multiplication and
    // int64_t cannot overflow however long the text is. The extra 1 lets the magnitude of
    // -2147483648 through; the same digits without a minus are rejected by the range check after
    // the loop.
    if (v > int64_t{std::numeric_limits<int32_t>::max()} + 1) return std::nullopt;
  }
  if (text[0] == '-') v = -v;
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(v);
}

}  // namespace

// Every number other than 1 and 3 counts as method 2, so the result is always 1 to 3 and, less
// one, a valid index into the arrays of SearchOutcome.
int MethodChoice(int32_t MethodNo) { return MethodNo == 1 || MethodNo == 3 ? MethodNo : 2; }

std::string MethodName(int choice) {
  switch (choice) {
    case 1: return "正規化二乗差";
    case 3: return "相関係数";
    default: return "正規化相互相関";
  }
}

// Without a completed match there are no values worth showing, hence the empty text.
std::string ValuesText(const SearchOutcome& o) {
  if (o.Failure != LoadFailure::None || o.Match.Status != MatchStatus::Matched) return {};
  return "MinValue = " + Number(o.Match.MinValue) + "　MaxValue = " + Number(o.Match.MaxValue) +
         "　スコア = " + std::to_string(o.Match.Score) + "　" +
         (o.Match.Outputs.Found ? "見つかりました" : "見つかりません");
}

std::string RangeText(const SearchOutcome& o) {
  const std::string templ = FileAndWhy(o.TemplateReason, o.Job.TemplatePath);
  const std::string image = FileAndWhy(o.ImageReason, o.Job.ImagePath);
  switch (o.Failure) {
    case LoadFailure::Template: return std::string(kCannotLoad) + "：" + kTemplateName + templ;
    case LoadFailure::Image: return std::string(kCannotLoad) + "：" + kImageName + image;
    case LoadFailure::Both:
      return std::string(kCannotLoad) + "：" + kTemplateName + "と" + kImageName + "：" + templ + "、" + image;
    case LoadFailure::None: break;
  }
  switch (o.Match.Status) {
    case MatchStatus::TemplateLarger:
      return std::string("照合できません：") + kTemplateName + "が" + kImageName + "より大きい";
    case MatchStatus::Refused: return RefusalText(o);
    case MatchStatus::Matched: break;
  }
  const std::string never = "どの T でも見つかりません";
  switch (o.Match.Rule) {
    case 1: return never + "（規則 1：最良の位置が (0, 0) で MinValue = 0、MaxValue = 1）";
    case 2: return never + "（規則 2：MinValue = MaxValue = 1）";
    case 3: return never + "（規則 3：MinValue の百分率が -90 以下で MaxValue = 1）";
    case 4:
    case 5: {
      const int32_t t = o.Job.ThresholdOffset;
      return "T が " + std::to_string(o.Match.Score) + " 以下なら見つかります（今の T = " + std::to_string(t) + "：" +
             (o.Match.Outputs.Found ? "見つかりました" : "見つかりません") + "）";
    }
    case 6: return "T に関係なく見つかります（方式 3 にはしきい値がありません）";
    default: return never + "（スコアマップに数でない値があります）";
  }
}

std::string PixseekCommand(const std::string& PixseekPath, const std::string& TemplatePath,
                           const std::string& ImagePath, int32_t MethodNo, int32_t ThresholdOffset) {
  auto quote = [](const std::string& path) {
    size_t backslashes = 0;
    while (backslashes < path.size() && path[path.size() - 1 - backslashes] == '\\') ++backslashes;
    return "\"" + path + std::string(backslashes, '\\') + "\"";
  };
  return quote(PixseekPath) + " " + quote(TemplatePath) + " " + quote(ImagePath) + " " + std::to_string(MethodNo) + " " +
         std::to_string(ThresholdOffset);
}

std::optional<int32_t> ParseThresholdText(const std::string& text) {
  size_t begin = text.find_first_not_of(' ');
  if (begin == std::string::npos) return std::nullopt;
  const size_t end = text.find_last_not_of(' ') + 1;
  std::string_view digits(text.data() + begin, end - begin);
  bool negative = false;
  if (digits.front() == '+' || digits.front() == '-') {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty() || digits.size() > 10) return std::nullopt;
  int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (negative) value = -value;
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(value);
}

std::string ThresholdTextHint() {
  return "T には整数（-2147483648～2147483647）を入力してください";
}

// Arguments count by position. Missing ones leave the defaults of ViewerArguments, and those after
// the fourth are ignored.
ViewerArguments ParseArguments(const std::vector<std::string>& args) {
  ViewerArguments a;
  if (args.size() > 0) a.TemplatePath = args[0];
  if (args.size() > 1) a.ImagePath = args[1];
  if (args.size() > 2) a.MethodNo = StrToIntOrZero(args[2]);
  if (args.size() > 3) a.ThresholdOffset = StrToIntOrZero(args[3]);
  return a;
}

// Decides which field each dropped file goes to; a path left empty in the result means that the
// field gets no file. With both fields filled, one file replaces the search image and two or more
// replace the pair, template first.
DropTargets PlaceDroppedFiles(bool template_empty, bool image_empty, const std::vector<std::string>& files) {
  DropTargets d;
  if (files.empty()) return d;
  if (!template_empty && !image_empty) {
    if (files.size() == 1) {
      d.ImagePath = files[0];
    } else {
      d.TemplatePath = files[0];
      d.ImagePath = files[1];
    }
    return d;
  }
  // At least one field is empty here, and only empty fields are filled, template first. One file
  // dropped on two empty fields becomes the template; two files dropped when just the template is
  // missing use the first and keep the present search image.
  size_t next = 0;
  if (template_empty) d.TemplatePath = files[next++];
  if (image_empty && next < files.size()) d.ImagePath = files[next];
  return d;
}

// Each value is read on its own, so a missing or malformed one leaves its default without spoiling
// the others.
ViewerSettings ParseSettings(const std::map<std::string, std::string>& values) {
  ViewerSettings s;
  auto number = [&](const char* name) -> std::optional<int32_t> {
    const auto it = values.find(name);
    return it == values.end() ? std::nullopt : StrictInt(it->second);
  };
  const auto left = number("Left"), top = number("Top"), width = number("Width"), height = number("Height");
  // The window frame is taken whole or not at all, since part of one would mix saved and default
  // numbers. Left and Top may be negative, as they are on a display to the left of or above the
  // main one.
  if (left && top && width && height && *width > 0 && *height > 0) s.Bounds = ViewerSettings::Frame{*left, *top, *width, *height};
  if (const auto v = number("Maximized")) s.Maximized = *v != 0;
  if (const auto it = values.find("LastFolder"); it != values.end()) s.LastFolder = it->second;
  if (const auto v = number("Method"); v && *v >= 1 && *v <= 3) s.MethodChoice = *v;
  if (const auto v = number("Threshold")) s.ThresholdOffset = *v;
  if (const auto v = number("HeatMap")) s.HeatMap = *v != 0;
  return s;
}

// The counterpart of ParseSettings, with the same key names; a key changed in one must change in
// the other. An unset frame writes none of its four keys, so reading back leaves it unset again.
std::map<std::string, std::string> SettingsValues(const ViewerSettings& s) {
  std::map<std::string, std::string> v;
  if (s.Bounds) {
    v["Left"] = std::to_string(s.Bounds->Left);
    v["Top"] = std::to_string(s.Bounds->Top);
    v["Width"] = std::to_string(s.Bounds->Width);
    v["Height"] = std::to_string(s.Bounds->Height);
  }
  v["Maximized"] = s.Maximized ? "1" : "0";
  v["LastFolder"] = s.LastFolder;
  v["Method"] = std::to_string(s.MethodChoice);
  v["Threshold"] = std::to_string(s.ThresholdOffset);
  v["HeatMap"] = s.HeatMap ? "1" : "0";
  return v;
}

// The separator is dropped, but a colon is kept because it belongs to the drive: "D:\x\a.png"
// gives "D:\x" and "D:a.png" gives "D:". A bare file name gives an empty folder.
std::string FolderOf(const std::string& path) {
  const size_t end = path.find_last_of("\\/:");
  if (end == std::string::npos) return {};
  return path.substr(0, path[end] == ':' ? end + 1 : end);
}


namespace {

std::string PlacementLine(const Placement& p) {
  return std::to_string(p.Rank) + " 位　(" + std::to_string(p.X) + ", " + std::to_string(p.Y) + ")　値 " +
         Number(p.Value) + "　スコア " + std::to_string(p.Score) + "　" + (p.Found ? "見つかる" : "見つからない");
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    if (!text.empty()) text += "\r\n";
    text += line;
  }
  return text;
}

// Whether the rules scored the placement by its value (rules 4 to 6); the
// first three reject it whatever T is.
bool Scored(const Verdict& v) { return v.Rule >= 4; }

}  // namespace

std::string PlacementsText(const SearchOutcome& o) {
  std::vector<std::string> lines;
  for (const Placement& p : o.Placements) lines.push_back(PlacementLine(p));
  return JoinLines(lines);
}

AmbiguityVerdict Ambiguity(const SearchOutcome& o) {
  AmbiguityVerdict a;
  if (o.Placements.size() < 2 || o.Match.Status != MatchStatus::Matched) return a;
  const MatchMethod method = MethodFromNumber(o.Job.MethodNo);
  auto verdict = [&](const Placement& p) {
    return JudgePlacement(o.Match, method, p.Value, p.X, p.Y, o.Job.ThresholdOffset);
  };
  const Placement& best = o.Placements[0];
  if (!Scored(verdict(best))) return a;
  // Runner-ups that rules 1 to 3 reject are never found and never compete.
  std::optional<int32_t> highest;
  for (size_t i = 1; i < o.Placements.size(); ++i) {
    const Placement& p = o.Placements[i];
    if (!Scored(verdict(p))) continue;
    if (!highest || p.Score > *highest) highest = p.Score;
    const bool close = int64_t{best.Score} - p.Score <= 5;
    if (!a.Rival && (p.Found || close)) a.Rival = p;
  }
  if (!a.Rival) return a;
  // Rules 4 and 5 find a placement exactly when its score is at least T, so
  // only the best is found for T above every runner-up's score and up to
  // the best's. Method 3 has no threshold.
  if (method != MatchMethod::CCoeff && highest && *highest < best.Score) {
    a.OnlyBestFrom = *highest + 1;
    a.OnlyBestTo = best.Score;
  }
  return a;
}

std::string AmbiguityWarning(const SearchOutcome& o) {
  const AmbiguityVerdict a = Ambiguity(o);
  if (!a.Rival) return {};
  const Placement& best = o.Placements[0];
  const Placement& r = *a.Rival;
  std::string first = "注意：マクロが別の場所を見つけるおそれがあります。" + std::to_string(r.Rank) + " 位 (" +
                      std::to_string(r.X) + ", " + std::to_string(r.Y) + ") ";
  if (r.Found) {
    first += "も今の T = " + std::to_string(o.Job.ThresholdOffset) + " で見つかります";
  } else {
    first += "のスコア " + std::to_string(r.Score) + " は最良の " + std::to_string(best.Score) + " と " +
             std::to_string(int64_t{best.Score} - r.Score) + " 点しか違いません";
  }
  std::string second;
  if (MethodFromNumber(o.Job.MethodNo) == MatchMethod::CCoeff) {
    second = "方式 3 にはしきい値がないため、T では最良の位置だけに絞れません。方式 1 か 2 を使ってください";
  } else if (a.OnlyBestFrom) {
    const std::string from = std::to_string(*a.OnlyBestFrom), to = std::to_string(a.OnlyBestTo);
    second = (from == to ? "T = " + from : "T を " + from + "～" + to) + " にすると最良の位置だけが見つかります";
  } else {
    second = "最良の位置だけが見つかる T はありません（同じスコアの候補があります）。テンプレートを見分けのつく部分に変えてください";
  }
  return first + "\r\n" + second;
}

std::string MethodTableText(const SearchOutcome& o, int selected_choice) {
  std::vector<std::string> lines;
  for (int choice = 1; choice <= 3; ++choice) {
    lines.push_back(std::string(choice == selected_choice ? "●" : "○") + " 方式 " + std::to_string(choice) + "（" +
                    MethodName(choice) + "）　" + o.MethodLines[choice - 1]);
  }
  return JoinLines(lines);
}

std::string Method3Note(const SearchOutcome& o) {
  std::string note = "方式 3 は T に関係なく常に「見つかった」と答え、値が正規化されていないため、"
                     "方式 1・2 と違う場所を指すことがあります。";
  const MatchOutputs& third = o.MethodPlacements[2];
  auto at = [](const MatchOutputs& m) { return "(" + std::to_string(m.MatchX) + ", " + std::to_string(m.MatchY) + ")"; };
  // A method placed the template when it reached a verdict: its result line
  // then carries the template's size.
  auto placed = [&](int i) { return o.MethodPlacements[i].TemplateWidth > 0; };
  if (!placed(2) || (!placed(0) && !placed(1))) return note;
  std::vector<std::string> differ;
  for (int i : {0, 1}) {
    if (!placed(i)) continue;
    const MatchOutputs& m = o.MethodPlacements[i];
    if (m.MatchX != third.MatchX || m.MatchY != third.MatchY) differ.push_back("方式 " + std::to_string(i + 1) + " は " + at(m));
  }
  if (differ.empty()) return note + "ここでは同じ場所 " + at(third) + " です。";
  std::string list;
  for (const std::string& d : differ) list += (list.empty() ? "" : "、") + d;
  return note + "ここでは違います：方式 3 は " + at(third) + "、" + list + "。";
}

std::string LoadFailureText(LoadReason reason, const std::string& path) {
  if (reason == LoadReason::None) return {};
  if (path.empty()) return "画像を読み込めません：ファイル名が空です";
  return Quoted(path) + "を" + (reason == LoadReason::SixteenBit ? "照合できません：" : "読み込めません：") +
         ReasonWords(reason);
}

Legend HeatLegend(const SearchOutcome& o) {
  Legend l;
  l.LowerIsBetter = MethodFromNumber(o.Job.MethodNo) == MatchMethod::SqDiffNormed;
  if (o.Match.Status != MatchStatus::Matched) return l;
  l.Min = o.Match.MinValue;
  l.Max = o.Match.MaxValue;
  l.Text = std::string(l.LowerIsBetter ? "低いほど一致" : "高いほど一致") + "（最小 " + Number(l.Min) + " ～ 最大 " +
           Number(l.Max) + "）";
  return l;
}

// Empty where PlacementAt has no value, such as outside the score map. The rank is added only for
// a listed placement, as others carry rank 0.
std::string HoverText(const SearchOutcome& o, int x, int y) {
  const std::optional<Placement> p = PlacementAt(o, x, y);
  if (!p) return {};
  std::string text = "(" + std::to_string(p->X) + ", " + std::to_string(p->Y) + ")　値 " + Number(p->Value) +
                     "　スコア " + std::to_string(p->Score) + "　" + (p->Found ? "見つかる" : "見つからない");
  if (p->Rank > 0) text += "（" + std::to_string(p->Rank) + " 位）";
  return text;
}

}  // namespace imagefinder::viewer
