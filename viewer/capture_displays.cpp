#include "viewer/capture_displays.h"

#include <algorithm>
#include <set>

#include "viewer/texts.h"

namespace imagefinder::viewer {

int DisplayNumber(const std::string& device_name) {
  size_t start = device_name.size();
  while (start > 0 && device_name[start - 1] >= '0' && device_name[start - 1] <= '9') --start;
  // At most four digits: no system has more displays than that.
  if (start == device_name.size() || device_name.size() - start > 4) return 0;
  return std::stoi(device_name.substr(start));
}

std::vector<std::string> CaptureDisplayNames(const std::vector<CaptureDisplay>& displays) {
  std::vector<int> numbers;
  std::set<int> taken;
  for (const CaptureDisplay& d : displays) {
    int n = DisplayNumber(d.DeviceName);
    if (n > 0 && !taken.insert(n).second) n = 0;
    numbers.push_back(n);
  }
  for (int& n : numbers) {
    if (n > 0) continue;
    n = 1;
    while (taken.count(n)) ++n;
    taken.insert(n);
  }
  std::vector<std::string> names;
  for (size_t i = 0; i < displays.size(); ++i) {
    const CaptureDisplay& d = displays[i];
    names.push_back(texts::Fill(texts::kDisplayName, {std::to_string(numbers[i]), d.Primary ? texts::kPrimaryDisplay : "",
                                                      std::to_string(d.Width), std::to_string(d.Height)}));
  }
  return names;
}

std::string UnsavedCaptureText(int width, int height, const std::string& display_name) {
  return texts::Fill(texts::kUnsavedCapture,
                     {display_name.empty() ? std::to_string(width) + " × " + std::to_string(height) : display_name});
}

size_t DefaultCaptureDisplay(const std::vector<CaptureDisplay>& displays) {
  for (size_t i = 0; i < displays.size(); ++i)
    if (displays[i].Primary) return i;
  return 0;
}

}  // namespace imagefinder::viewer
