#include "viewer/input.h"

#include <limits>

#include "imagefinder/finder_io.h"

namespace imagefinder::viewer {
namespace {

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

std::string PixseekCommand(const std::string& PixseekPath, const std::string& TemplatePath,
                           const std::string& ImagePath, int32_t MethodNo, int32_t ThresholdOffset) {
  auto quote = [](const std::string& path) {
    size_t backslashes = 0;
    while (backslashes < path.size() && path[path.size() - 1 - backslashes] == '\\') ++backslashes;
    return "\"" + path + std::string(backslashes, '\\') + "\"";
  };
  return (PixseekPath.empty() ? std::string("Pixseek.exe") : quote(PixseekPath)) + " " + quote(TemplatePath) + " " +
         quote(ImagePath) + " " + std::to_string(MethodNo) + " " + std::to_string(ThresholdOffset);
}

std::optional<int32_t> ParseThresholdText(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::nullopt;
  const size_t last = text.find_last_not_of(" \t");
  std::string number = text.substr(first, last - first + 1);
  const bool plus = number[0] == '+';
  if (plus) number.erase(0, 1);
  if (plus && (number.empty() || number[0] == '-')) return std::nullopt;
  return StrictInt(number);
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

std::string FolderOf(const std::string& path) {
  const size_t end = path.find_last_of("\\/:");
  if (end == std::string::npos) return {};
  return path.substr(0, path[end] == ':' ? end + 1 : end);
}

}  // namespace imagefinder::viewer
