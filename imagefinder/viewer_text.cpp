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

std::string Number(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6f", v);
  return buf;
}

bool Matchable(int depth) { return depth == CV_8U || depth == CV_32F; }

std::string DepthWords(int depth) { return depth == CV_16U ? "16 ビットの画像は照合できません" : "この形式の画像は照合できません"; }

// Why matching refused two loaded images.
std::string RefusalText(const SearchOutcome& o) {
  const bool templ_bad = !Matchable(o.TemplateDepth);
  const bool image_bad = !Matchable(o.ImageDepth);
  if (templ_bad && image_bad)
    return std::string(kCannotLoad) + "：" + kTemplateName + "と" + kImageName + "（" + DepthWords(o.ImageDepth) + "）";
  if (templ_bad) return std::string(kCannotLoad) + "：" + kTemplateName + "（" + DepthWords(o.TemplateDepth) + "）";
  if (image_bad) return std::string(kCannotLoad) + "：" + kImageName + "（" + DepthWords(o.ImageDepth) + "）";
  if (o.TemplateChannels != o.ImageChannels)
    return std::string("照合できません：") + kTemplateName + "と" + kImageName + "の一方がグレー、他方がカラーです";
  if (o.TemplateDepth != o.ImageDepth)
    return std::string("照合できません：") + kTemplateName + "と" + kImageName + "の色の深さが違います";
  return "照合できません：メモリが足りません";
}

std::optional<int32_t> StrictInt(const std::string& text) {
  if (text.empty()) return std::nullopt;
  size_t i = text[0] == '-' ? 1 : 0;
  if (i == text.size()) return std::nullopt;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    v = v * 10 + (text[i] - '0');
    if (v > int64_t{std::numeric_limits<int32_t>::max()} + 1) return std::nullopt;
  }
  if (text[0] == '-') v = -v;
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(v);
}

}  // namespace

int MethodChoice(int32_t MethodNo) { return MethodNo == 1 || MethodNo == 3 ? MethodNo : 2; }

std::string MethodName(int choice) {
  switch (choice) {
    case 1: return "正規化二乗差";
    case 3: return "相関係数";
    default: return "正規化相互相関";
  }
}

std::string ValuesText(const SearchOutcome& o) {
  if (o.Failure != LoadFailure::None || o.Match.Status != MatchStatus::Matched) return {};
  return "MinValue = " + Number(o.Match.MinValue) + "　MaxValue = " + Number(o.Match.MaxValue) +
         "　スコア = " + std::to_string(o.Match.Score) + "　" +
         (o.Match.Outputs.Found ? "見つかりました" : "見つかりません");
}

std::string RangeText(const SearchOutcome& o) {
  switch (o.Failure) {
    case LoadFailure::Template: return std::string(kCannotLoad) + "：" + kTemplateName;
    case LoadFailure::Image: return std::string(kCannotLoad) + "：" + kImageName;
    case LoadFailure::Both: return std::string(kCannotLoad) + "：" + kTemplateName + "と" + kImageName;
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

std::string PixseekCommand(const std::string& TemplatePath, const std::string& ImagePath, int32_t MethodNo,
                           int32_t ThresholdOffset) {
  auto quote = [](const std::string& path) {
    size_t backslashes = 0;
    while (backslashes < path.size() && path[path.size() - 1 - backslashes] == '\\') ++backslashes;
    return "\"" + path + std::string(backslashes, '\\') + "\"";
  };
  return "Pixseek.exe " + quote(TemplatePath) + " " + quote(ImagePath) + " " + std::to_string(MethodNo) + " " +
         std::to_string(ThresholdOffset);
}

ViewerArguments ParseArguments(const std::vector<std::string>& args) {
  ViewerArguments a;
  if (args.size() > 0) a.TemplatePath = args[0];
  if (args.size() > 1) a.ImagePath = args[1];
  if (args.size() > 2) a.MethodNo = StrToIntOrZero(args[2]);
  if (args.size() > 3) a.ThresholdOffset = StrToIntOrZero(args[3]);
  return a;
}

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
  size_t next = 0;
  if (template_empty) d.TemplatePath = files[next++];
  if (image_empty && next < files.size()) d.ImagePath = files[next];
  return d;
}

ViewerSettings ParseSettings(const std::map<std::string, std::string>& values) {
  ViewerSettings s;
  auto number = [&](const char* name) -> std::optional<int32_t> {
    const auto it = values.find(name);
    return it == values.end() ? std::nullopt : StrictInt(it->second);
  };
  const auto left = number("Left"), top = number("Top"), width = number("Width"), height = number("Height");
  if (left && top && width && height && *width > 0 && *height > 0) s.Bounds = ViewerSettings::Frame{*left, *top, *width, *height};
  if (const auto v = number("Maximized")) s.Maximized = *v != 0;
  if (const auto it = values.find("LastFolder"); it != values.end()) s.LastFolder = it->second;
  if (const auto v = number("Method"); v && *v >= 1 && *v <= 3) s.MethodChoice = *v;
  if (const auto v = number("Threshold")) s.ThresholdOffset = *v;
  if (const auto v = number("HeatMap")) s.HeatMap = *v != 0;
  return s;
}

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

std::string FolderOf(const std::string& path) {
  const size_t end = path.find_last_of("\\/:");
  if (end == std::string::npos) return {};
  return path.substr(0, path[end] == ':' ? end + 1 : end);
}

}  // namespace imagefinder::viewer

namespace imagefinder::viewer {

std::string PlacementsText(const SearchOutcome&) { return {}; }
std::string AmbiguityWarning(const SearchOutcome&) { return {}; }
std::string MethodTableText(const SearchOutcome&, int) { return {}; }
std::string Method3Note(const SearchOutcome&) { return {}; }
std::string LoadFailureText(LoadReason, const std::string&) { return {}; }
Legend HeatLegend(const SearchOutcome&) { return {}; }
std::string HoverText(const SearchOutcome&, int, int) { return {}; }

}  // namespace imagefinder::viewer
