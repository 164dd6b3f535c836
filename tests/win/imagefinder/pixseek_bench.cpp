// Measures the Windows build where it runs (figures to read, not a test):
//   1. ImgSearch, which matches in bands on every core, against the same
//      steps with one matchTemplate call (one-pass), on 1920 by 1080 colour
//      with 32 by 24 and 64 by 64 templates and 3840 by 2160 with 48 by 48;
//      one line per case, "parallel/one-pass 1920x1080 32x24: 0.55";
//   2. whether OpenCV's parallel_for_ runs in parallel in this build: a
//      busy loop in stripes on its threads against one thread;
//   3. Pixseek.exe from process start to published caption, against the
//      search time in this process; and, for what the system itself costs,
//      the time a program that only makes a window (this one, started with
//      --window) needs to show it.
// Each pair runs interleaved so that drift in the machine's load falls on
// both alike; the figures are medians.
//   pixseek_bench.exe [runs|--starts-only] [starts] [Pixseek.exe]

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "tests/bench/bench_support.h"
#include "imagefinder/finder_io.h"
#include "imagefinder/matching.h"
#include "tests/bench/imagefinder/one_pass_search.h"
#include "tests/unit/test_support.h"
#include "tests/win/win_harness.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

using bench_support::Median;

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
  // --starts-only in place of runs: part 3 alone (scripts/bench-native-ratio.sh).
  const bool starts_only = argc > 1 && std::string(argv[1]) == "--starts-only";
  const int runs = !starts_only && argc > 1 ? std::atoi(argv[1]) : 5;
  const int starts = argc > 2 ? std::atoi(argv[2]) : 5;
  const std::string exe = argc > 3 ? argv[3] : CWV_DIST_DIR "Pixseek.exe";

  testing_support::TempDir dir;
  const std::string screen_path = dir.File("screen.bmp");
  const std::string button_path = dir.File("button.png");
  // A screen-like image: noise, blurred to a screen's smoothness.
  auto screen = [](int cols, int rows) {
    cv::Mat image(rows, cols, CV_8UC3);
    cv::RNG(1).fill(image, cv::RNG::UNIFORM, 0, 256);
    cv::GaussianBlur(image, image, cv::Size(9, 9), 3);
    return image;
  };
  {
    const cv::Mat image = screen(1920, 1080);
    cv::imwrite(screen_path, image);
    cv::imwrite(button_path, image(cv::Rect(1200, 700, 32, 24)).clone());
  }
  const int threads = cv::getNumThreads();
  const std::string info = cv::getBuildInformation();
  const auto at = info.find("Parallel framework:");
  const std::string framework = at == std::string::npos ? "?" : info.substr(at, info.find('\n', at) - at);
  std::printf("%s; OpenCV threads %d, processors %d, hardware threads %u\n", framework.c_str(), threads,
              cv::getNumberOfCPUs(), std::thread::hardware_concurrency());

  auto search = [&] {
    imagefinder::MatchOutputs out;
    imagefinder::ImgSearch(button_path, screen_path, 2, 0, out);
  };
  search();  // warm the caches once
  if (!starts_only) {

    std::printf("1. ImgSearch in bands against one pass\n");
    const struct {
      int cols, rows, templ_cols, templ_rows;
    } cases[] = {{1920, 1080, 32, 24}, {1920, 1080, 64, 64}, {3840, 2160, 48, 48}};
    for (const auto& c : cases) {
      const std::string size = std::to_string(c.cols) + "x" + std::to_string(c.rows);
      const std::string templ_size = std::to_string(c.templ_cols) + "x" + std::to_string(c.templ_rows);
      const std::string image_path = dir.File("screen-" + size + ".bmp");
      const std::string templ_path = dir.File("button-" + size + "-" + templ_size + ".png");
      const cv::Mat image = screen(c.cols, c.rows);
      cv::imwrite(image_path, image);
      cv::imwrite(templ_path,
                  image(cv::Rect(c.cols * 5 / 8, c.rows * 7 / 8, c.templ_cols, c.templ_rows)).clone());
      std::string parallel_line, one_pass_line;
      const auto [parallel, one_pass] = Interleaved(
          runs,
          [&] {
            imagefinder::MatchOutputs out;
            parallel_line = imagefinder::ResultLine(imagefinder::ImgSearch(templ_path, image_path, 2, 0, out), out);
          },
          [&] {
            imagefinder::MatchOutputs out;
            one_pass_line =
                imagefinder::ResultLine(bench_support::OnePassSearch(templ_path, image_path, 2, 0, out), out);
          });
      if (parallel_line != one_pass_line) {
        std::printf("results differ: %s against %s\n", parallel_line.c_str(), one_pass_line.c_str());
        return 1;
      }
      std::printf("   %s, %s: %.0f ms against %.0f ms\n", size.c_str(), templ_size.c_str(), parallel, one_pass);
      std::printf("parallel/one-pass %s %s: %.2f\n", size.c_str(), templ_size.c_str(), parallel / one_pass);
    }

    // A busy loop in as many stripes as the machine has cores.
    const int stripes = std::max(2, static_cast<int>(std::thread::hardware_concurrency()));
    auto busy = [&] {
      std::vector<double> sink(stripes, 0.0);
      cv::parallel_for_(cv::Range(0, stripes), [&](const cv::Range& r) {
        for (int i = r.start; i < r.end; ++i) {
          double x = 0;
          for (int k = 1; k < 20000000; ++k) x += std::sqrt(static_cast<double>(k));
          sink[i] = x;
        }
      });
      volatile double keep = sink[0];
      (void)keep;
    };
    const auto [busy_parallel, busy_single] = Interleaved(
        runs,
        [&] {
          cv::setNumThreads(stripes);
          busy();
        },
        [&] {
          cv::setNumThreads(1);
          busy();
        });
    cv::setNumThreads(threads);
    std::printf("2. OpenCV's parallel_for_, %d stripes on %d threads %.0f ms, on 1 thread %.0f ms: ratio %.3f "
                "(1/%d if it runs in parallel)\n",
                stripes, cv::getNumThreads(), busy_parallel, busy_single, busy_parallel / busy_single, stripes);

  }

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
  std::printf("3. Pixseek.exe: window after %.0f ms, caption after %.0f ms; search alone %.0f ms (%.0f%% of "
              "it): overhead %.0f ms (goal <= 150)\n",
              Median(to_window), caption, searching, 100 * searching / caption, caption - searching);
  const double reference = Median(reference_window);
  std::printf("   a program that only makes a window shows it after %.0f ms\n", reference);
  std::printf("caption/reference-window: %.2f (the rest: %.0f ms from start to window beyond the reference's, "
              "%.0f ms from window to caption beyond the search)\n",
              caption / reference, Median(to_window) - reference, caption - Median(to_window) - searching);
  return 0;
}
