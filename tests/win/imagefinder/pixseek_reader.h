#pragma once
// What a player does with Pixseek.exe: start it with four arguments, find its
// window by class among the windows of that process, and read the caption
// until the result line appears. Fixture images are made here, small.

#include <chrono>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "tests/unit/test_support.h"
#include "tests/win/win_harness.h"

namespace pixseek {

using namespace std::chrono_literals;

inline const std::string kExe = CWV_DIST_DIR "Pixseek.exe";
inline const std::string kClass = "TfrmImgSearchCWP";
inline const std::string kInitialCaption = "frmImgSearchCPW";

inline std::string Quote(const std::string& s) { return "\"" + s + "\""; }

// A quiet search image with one loud 24 by 16 patch at (37, 21), and that
// patch as the template.
inline void WriteScene(const std::string& image_path, const std::string& template_path) {
  cv::Mat image(120, 160, CV_8UC3);
  cv::Mat patch(16, 24, CV_8UC3);
  cv::RNG rng(1);
  rng.fill(image, cv::RNG::UNIFORM, 100, 140);
  rng.fill(patch, cv::RNG::UNIFORM, 0, 256);
  patch.copyTo(image(cv::Rect(37, 21, 24, 16)));
  for (const auto& [path, m] : {std::pair{image_path, image}, std::pair{template_path, patch}}) {
    std::vector<uchar> bytes;
    cv::imencode(path.substr(path.size() - 4), m, bytes);
    testing_support::WriteFile(path, std::string(bytes.begin(), bytes.end()));
  }
}

// A running Pixseek and every caption its window has shown to us, in order,
// without repeats; and whether the window was ever seen visible.
struct Instance {
  harness::Process process;
  HWND window = nullptr;
  std::vector<std::string> captions;
  bool ever_visible = false;

  // Reads the caption and the visibility once; false when the window is gone.
  bool Poll() {
    if (!window) {
      const auto found = harness::TopWindows(kClass, process.Pid());
      if (!found.empty()) window = found.front();
    }
    if (!window) return process.Running();
    if (!IsWindow(window)) return false;
    if (IsWindowVisible(window) || (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE)) ever_visible = true;
    const std::string text = harness::CaptionOf(window);
    // A window that went away while we read it has no caption to report.
    if (IsWindow(window) && (captions.empty() || captions.back() != text)) captions.push_back(text);
    return true;
  }
  const std::string& Last() const {
    static const std::string none;
    return captions.empty() ? none : captions.back();
  }
};

inline Instance Start(const std::string& args) { return Instance{harness::Start(kExe, args), nullptr, {}}; }

// Polls every run until each has published or timeout passes.
inline void WaitForResults(std::vector<Instance*> runs, std::chrono::milliseconds timeout) {
  harness::WaitUntil(
      [&] {
        bool all = true;
        for (Instance* r : runs) {
          r->Poll();
          if (r->Last().empty() || r->Last() == kInitialCaption) all = false;
        }
        return all;
      },
      timeout);
}

}  // namespace pixseek
