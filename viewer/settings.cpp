#include "viewer/settings.h"

#include <charconv>

namespace imagefinder::viewer {
namespace {

// A whole number written as the settings write it: digits, perhaps a minus
// sign first, nothing else, within 32 bits.
std::optional<int32_t> Number(const std::map<std::string, std::string>& values, const char* name) {
  const auto it = values.find(name);
  if (it == values.end() || it->second.empty()) return std::nullopt;
  const std::string& text = it->second;
  int32_t v = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

}  // namespace

ViewerSettings ParseSettings(const std::map<std::string, std::string>& values) {
  ViewerSettings s;
  auto number = [&](const char* name) { return Number(values, name); };
  const auto left = number("Left"), top = number("Top"), width = number("Width"), height = number("Height");
  if (left && top && width && height && *width > 0 && *height > 0) {
    s.Bounds = ViewerSettings::Frame{*left, *top, *width, *height, 0};
    // A DPI that no display has is as good as none.
    if (const auto dpi = number("Dpi"); dpi && *dpi >= 48 && *dpi <= 960) s.Bounds->Dpi = static_cast<uint32_t>(*dpi);
    if (const auto it = values.find("Monitor"); it != values.end()) s.Bounds->Monitor = it->second;
  }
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
    if (s.Bounds->Dpi) v["Dpi"] = std::to_string(s.Bounds->Dpi);
    if (!s.Bounds->Monitor.empty()) v["Monitor"] = s.Bounds->Monitor;
  }
  v["Maximized"] = std::to_string(s.Maximized ? 1 : 0);
  v["LastFolder"] = s.LastFolder;
  v["Method"] = std::to_string(s.MethodChoice);
  v["Threshold"] = std::to_string(s.ThresholdOffset);
  v["HeatMap"] = std::to_string(s.HeatMap ? 1 : 0);
  return v;
}

}  // namespace imagefinder::viewer
