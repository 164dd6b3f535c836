// Two comparisons, each in one run on the same files:
//
// 1. ImgSearch against the bare OpenCV calls it is built on (imread,
//    matchTemplate, minMaxLoc): a 1920 by 1080 colour screen and a 32 by 24
//    template, under each method. The counter "ratio" is ImgSearch's time
//    over the bare calls' time; it was at most 1.05 while ImgSearch matched
//    in one pass, and is its parallel speed-up now.
// 2. ImgSearch, which matches in bands on every core, against the same steps
//    with one matchTemplate call (one-pass): 1920 by 1080 colour with 32 by 24
//    and 64 by 64 templates, 3840 by 2160 with 48 by 48. After the table the
//    program prints one line per case for scripts,
//      parallel/one-pass 1920x1080 32x24: 0.55
//    the ratio of the medians of interleaved runs. The goal on two cores is
//    at most 0.6 for the full-HD cases.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "imagefinder/finder_io.h"
#include "imagefinder/matching.h"
#include "tests/bench/imagefinder/one_pass_search.h"
#include "tests/unit/test_support.h"

namespace {

testing_support::TempDir* g_dir = nullptr;
std::string g_screen;
std::string g_button;

// A screen-like image: noise, blurred to a screen's smoothness.
cv::Mat Screen(int cols, int rows) {
  cv::Mat screen(rows, cols, CV_8UC3);
  cv::RNG rng(1);
  rng.fill(screen, cv::RNG::UNIFORM, 0, 256);
  cv::GaussianBlur(screen, screen, cv::Size(9, 9), 3);
  return screen;
}

struct SplitCase {
  int image_cols, image_rows, templ_cols, templ_rows;
  std::string image, templ;  // the files
  double ratio = 0;          // parallel over one-pass, once measured
};

std::vector<SplitCase> g_split_cases = {
    {1920, 1080, 32, 24, {}, {}}, {1920, 1080, 64, 64, {}, {}}, {3840, 2160, 48, 48, {}, {}}};

void WriteFixtures() {
  const cv::Mat screen = Screen(1920, 1080);
  g_screen = g_dir->File("screen.bmp");
  g_button = g_dir->File("button.png");
  cv::imwrite(g_screen, screen);
  cv::imwrite(g_button, screen(cv::Rect(1200, 700, 32, 24)).clone());

  for (SplitCase& c : g_split_cases) {
    const std::string size = std::to_string(c.image_cols) + "x" + std::to_string(c.image_rows);
    c.image = g_dir->File("screen-" + size + ".bmp");
    c.templ = g_dir->File("button-" + size + "-" + std::to_string(c.templ_cols) + "x" + std::to_string(c.templ_rows) + ".png");
    const cv::Mat image = Screen(c.image_cols, c.image_rows);
    cv::imwrite(c.image, image);
    // Low on the screen, where the last band is.
    cv::imwrite(c.templ, image(cv::Rect(c.image_cols * 5 / 8, c.image_rows * 7 / 8, c.templ_cols, c.templ_rows)).clone());
  }
}

int OpenCvCode(int method) { return method == 1 ? cv::TM_SQDIFF_NORMED : method == 3 ? cv::TM_CCOEFF : cv::TM_CCORR_NORMED; }

void SearchOnce(int method) {
  imagefinder::MatchOutputs out;
  benchmark::DoNotOptimize(imagefinder::ImgSearch(g_button, g_screen, method, 0, out));
  benchmark::DoNotOptimize(out);
}

void BareOnce(int method) {
  const cv::Mat image = cv::imread(g_screen, cv::IMREAD_ANYDEPTH | cv::IMREAD_ANYCOLOR);
  const cv::Mat templ = cv::imread(g_button, cv::IMREAD_ANYDEPTH | cv::IMREAD_ANYCOLOR);
  cv::Mat scores;
  cv::matchTemplate(image, templ, scores, OpenCvCode(method));
  double min_value = 0, max_value = 0;
  cv::Point min_loc, max_loc;
  cv::minMaxLoc(scores, &min_value, &max_value, &min_loc, &max_loc);
  benchmark::DoNotOptimize(min_value);
  benchmark::DoNotOptimize(max_loc);
}

double Seconds(void (*f)(int), int method) {
  const auto start = std::chrono::steady_clock::now();
  f(method);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Each iteration runs both, in alternating order, so that drift in the
// machine's load falls on both alike. The counters give the median time of
// each and the ratio of the medians, which a stray slow run does not move.
void BM_ImgSearchVsBare(benchmark::State& state) {
  const int method = static_cast<int>(state.range(0));
  std::vector<double> ours, bare;
  bool ours_first = true;
  for (auto _ : state) {
    if (ours_first) {
      ours.push_back(Seconds(SearchOnce, method));
      bare.push_back(Seconds(BareOnce, method));
    } else {
      bare.push_back(Seconds(BareOnce, method));
      ours.push_back(Seconds(SearchOnce, method));
    }
    ours_first = !ours_first;
  }
  state.counters["imgsearch_ms"] = Median(ours) * 1000;
  state.counters["bare_ms"] = Median(bare) * 1000;
  state.counters["ratio"] = Median(bare) > 0 ? Median(ours) / Median(bare) : 0;
}

BENCHMARK(BM_ImgSearchVsBare)->DenseRange(1, 3)->Iterations(9)->Unit(benchmark::kMillisecond)->UseRealTime();

// Banded ImgSearch against one-pass, alternating which runs first.
void BM_ParallelVsOnePass(benchmark::State& state) {
  SplitCase& c = g_split_cases[static_cast<size_t>(state.range(0))];
  std::vector<double> parallel, one_pass;
  std::string parallel_line, one_pass_line;
  auto run_parallel = [&] {
    imagefinder::MatchOutputs out;
    const auto start = std::chrono::steady_clock::now();
    const int32_t score = imagefinder::ImgSearch(c.templ, c.image, 2, 0, out);
    parallel.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    parallel_line = imagefinder::ResultLine(score, out);
  };
  auto run_one_pass = [&] {
    imagefinder::MatchOutputs out;
    const auto start = std::chrono::steady_clock::now();
    const int32_t score = bench_support::OnePassSearch(c.templ, c.image, 2, 0, out);
    one_pass.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    one_pass_line = imagefinder::ResultLine(score, out);
  };
  bool parallel_first = true;
  for (auto _ : state) {
    if (parallel_first) {
      run_parallel();
      run_one_pass();
    } else {
      run_one_pass();
      run_parallel();
    }
    parallel_first = !parallel_first;
  }
  if (parallel_line != one_pass_line) {
    state.SkipWithError(("results differ: " + parallel_line + " against " + one_pass_line).c_str());
    return;
  }
  c.ratio = Median(parallel) / Median(one_pass);
  state.counters["parallel_ms"] = Median(parallel) * 1000;
  state.counters["one_pass_ms"] = Median(one_pass) * 1000;
  state.counters["ratio"] = c.ratio;
}

BENCHMARK(BM_ParallelVsOnePass)->Arg(0)->Arg(1)->Iterations(9)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ParallelVsOnePass)->Arg(2)->Iterations(7)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  testing_support::TempDir dir;
  g_dir = &dir;
  WriteFixtures();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const SplitCase& c : g_split_cases) {
    if (c.ratio > 0) {
      std::printf("parallel/one-pass %dx%d %dx%d: %.2f\n", c.image_cols, c.image_rows, c.templ_cols, c.templ_rows,
                  c.ratio);
    }
  }
  return 0;
}
