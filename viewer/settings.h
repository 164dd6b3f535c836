#pragma once
// The match viewer's stored settings, apart from the registry that keeps
// them: each a string under a name of its own.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace imagefinder::viewer {

// A value that is missing or does not read as its kind keeps the default.
struct ViewerSettings {
  // The window's normal (not maximised) frame as GetWindowPlacement gives
  // it: workspace coordinates, the size the user chose in device pixels at
  // Dpi, the DPI it was chosen at (0 where an older version stored no DPI)
  // and the system's name of the display it was chosen on (empty where an
  // older version stored none). Only when the four numbers are stored and
  // the size is positive.
  struct Frame {
    int32_t Left = 0, Top = 0, Width = 0, Height = 0;
    uint32_t Dpi = 0;
    std::string Monitor{};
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

}  // namespace imagefinder::viewer
