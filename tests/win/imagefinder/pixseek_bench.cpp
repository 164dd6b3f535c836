// Measures the Windows build where it runs, on a 1920 by 1080 colour screen
// and a 32 by 24 template (a figure to read, not a test):
//   1. ImgSearch against bare imread + matchTemplate + minMaxLoc;
//   2. ImgSearch with OpenCV's parallel backend against one thread;
//   3. Pixseek.exe from process start to published caption, against the
//      search time in this process; and, for what the system itself costs,
//      the time a program that only makes a window (this one, started with
//      --window) needs to show it.
// Each pair runs interleaved so that drift in the machine's load falls on
// both alike; the figures are medians.
//   pixseek_bench.exe [runs] [starts] [Pixseek.exe]

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "imagefinder/matching.h"
#include "tests/unit/test_support.h"
#include "tests/win/win_harness.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

double TimeMs(const std::function<void()>& f) {
  const auto start = Clock::now();
  f();
  return Ms(Clock::now() - start);
}

// Runs a and b alternately, each runs times; returns their median times.
std::pair<double, double> Interleaved(int runs, const std::function<void()>& a, const std::function<void()>& b) {
  std::vector<double> ta, tb;
  for (int i = 0; i < runs; ++i) {
    if (i % 2 == 0) {
      ta.push_back(TimeMs(a));
      tb.push_back(TimeMs(b));
    } else {
      tb.push_back(TimeMs(b));
      ta.push_back(TimeMs(a));
    }
  }
  return {Median(ta), Median(tb)};
}

constexpr wchar_t kReferenceClass[] = L"PixseekBenchReference";

// The reference program: a hidden window and a message loop, nothing else.
int ReferenceWindow() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kReferenceClass;
  RegisterClassExW(&wc);
  CreateWindowExW(0, kReferenceClass, L"reference", WS_CAPTION, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance, nullptr);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}

// Starts exe and returns the time until a window of class cls appears, and
// until its caption differs from initial (when initial is given).
std::pair<double, double> TimeStart(const std::string& exe, const std::string& args, const std::string& cls,
                                    const std::string& initial) {
  const auto start = Clock::now();
  harness::Process p = harness::Start(exe, args);
  if (!p.Handle()) return {-1, -1};
  HWND window = nullptr;
  double window_ms = -1;
  for (;;) {
    if (!window) {
      const auto found = harness::TopWindows(cls, p.Pid());
      if (!found.empty()) {
        window = found.front();
        window_ms = Ms(Clock::now() - start);
        if (initial.empty()) break;
      }
    }
    if (window && harness::TextOf(window) != initial) break;
    if (Clock::now() - start > std::chrono::seconds(60)) break;
    Sleep(2);
  }
  const double caption_ms = Ms(Clock::now() - start);
  p.Kill();
  return {window_ms, caption_ms};
}

std::string OwnPath() {
  wchar_t buf[MAX_PATH * 4];
  const DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH * 4);
  return base::Narrow(std::wstring(buf, n));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--window") return ReferenceWindow();
  const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  const int starts = argc > 2 ? std::atoi(argv[2]) : 5;
  const std::string exe = argc > 3 ? argv[3] : CWV_DIST_DIR "Pixseek.exe";

  testing_support::TempDir dir;
  const std::string screen_path = dir.File("screen.bmp");
  const std::string button_path = dir.File("button.png");
  {
    cv::Mat screen(1080, 1920, CV_8UC3);
    cv::RNG(1).fill(screen, cv::RNG::UNIFORM, 0, 256);
    cv::GaussianBlur(screen, screen, cv::Size(9, 9), 3);
    cv::imwrite(screen_path, screen);
    cv::imwrite(button_path, screen(cv::Rect(1200, 700, 32, 24)).clone());
  }
  const int threads = cv::getNumThreads();
  const std::string info = cv::getBuildInformation();
  const auto at = info.find("Parallel framework:");
  const std::string framework = at == std::string::npos ? "?" : info.substr(at, info.find('\n', at) - at);
  std::printf("%s; threads %d, processors %d\n", framework.c_str(), threads, cv::getNumberOfCPUs());

  auto search = [&] {
    imagefinder::MatchOutputs out;
    imagefinder::ImgSearch(button_path, screen_path, 2, 0, out);
  };
  auto bare = [&] {
    const cv::Mat image = cv::imread(screen_path, cv::IMREAD_ANYDEPTH | cv::IMREAD_ANYCOLOR);
    const cv::Mat templ = cv::imread(button_path, cv::IMREAD_ANYDEPTH | cv::IMREAD_ANYCOLOR);
    cv::Mat scores;
    cv::matchTemplate(image, templ, scores, cv::TM_CCORR_NORMED);
    double lo = 0, hi = 0;
    cv::Point lo_at, hi_at;
    cv::minMaxLoc(scores, &lo, &hi, &lo_at, &hi_at);
  };
  search();  // warm the caches once

  const auto [ours, reference] = Interleaved(runs, search, bare);
  std::printf("1. ImgSearch %.0f ms, bare OpenCV %.0f ms: ratio %.3f (goal <= 1.05)\n", ours, reference,
              ours / reference);

  const auto [parallel, single] = Interleaved(
      runs,
      [&] {
        cv::setNumThreads(threads);
        search();
      },
      [&] {
        cv::setNumThreads(1);
        search();
      });
  cv::setNumThreads(threads);
  std::printf("2. ImgSearch with %d threads %.0f ms, with 1 thread %.0f ms: ratio %.3f (goal <= 0.6)\n", threads,
              parallel, single, parallel / single);

  std::vector<double> to_window, to_caption, in_process, reference_window;
  const std::string args = "\"" + button_path + "\" \"" + screen_path + "\" 2 0";
  for (int i = 0; i < starts; ++i) {
    in_process.push_back(TimeMs(search));
    const auto [window_ms, caption_ms] = TimeStart(exe, args, "TfrmImgSearchCWP", "frmImgSearchCPW");
    if (window_ms < 0) {
      std::printf("cannot start %s\n", exe.c_str());
      return 1;
    }
    to_window.push_back(window_ms);
    to_caption.push_back(caption_ms);
    reference_window.push_back(TimeStart(OwnPath(), "--window", base::Narrow(kReferenceClass), "").first);
  }
  const double caption = Median(to_caption);
  const double searching = Median(in_process);
  std::printf("3. Pixseek.exe: window after %.0f ms, caption after %.0f ms; search alone %.0f ms: "
              "overhead %.0f ms (goal <= 150)\n",
              Median(to_window), caption, searching, caption - searching);
  std::printf("   a program that only makes a window shows it after %.0f ms\n", Median(reference_window));
  return 0;
}
