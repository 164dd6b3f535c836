// Two comparisons, each in one run on the same files:
//
// 1. ImgSearch against the bare OpenCV calls it is built on (imread, the
//    same banded matchTemplate on every core, minMaxLoc): a 1920 by 1080
//    colour screen and a 32 by 24 template, under each method. Both sides
//    match alike, so the counter "ratio", ImgSearch's time over the bare
//    calls' time, is the finder's own overhead (loading through our file
//    stream, the verdict); it should stay at most 1.05.
// 2. The gains of banded matching, in memory: one matchTemplate call over
//    the whole image (one pass), the same bands matched one after another
//    on one thread, and the bands on every core. 1920 by 1080 colour with
//    32 by 24 and 64 by 64 templates, 3840 by 2160 with 48 by 48. After the
//    table the program prints three lines per case for scripts, the ratios
//    of the medians of interleaved runs:
//      parallel/one-pass 1920x1080 32x24: 0.16            all of the gain
//      banded-one-thread/one-pass 1920x1080 32x24: 0.32   the band split
//      all-threads/one-thread 1920x1080 32x24: 0.50       the other cores
//    The maps of all three must be equal bit for bit, or the case fails.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "tests/bench/bench_support.h"
#include "imagefinder/banded_match.h"
#include "imagefinder/finder_io.h"
#include "imagefinder/image_file.h"
#include "imagefinder/matching.h"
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
  // Once measured: all threads over one pass, the bands on one thread over
  // one pass, all threads over the bands on one thread.
  double parallel = 0, banded = 0, threads = 0;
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
  imagefinder::MatchTemplateBanded(image, templ, scores, OpenCvCode(method));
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

using bench_support::Median;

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

// The pieces that MatchTemplateBanded would hand to the threads, matched
// one after another on the calling thread. With fewer than two cores the
// split is made for two, which cuts the same tile rows.
void MatchBandsOnOneThread(const cv::Mat& image, const cv::Mat& templ, cv::Mat& scores, int code) {
  const int threads = std::max(2, static_cast<int>(std::thread::hardware_concurrency()));
  const auto shares = imagefinder::ShareScoreMap(image.size(), templ.size(), image.type(), code, threads);
  scores.create(image.rows - templ.rows + 1, image.cols - templ.cols + 1, CV_32F);
  for (const imagefinder::MapShare& share : shares) {
    for (const cv::Rect& p : share) {
      const cv::Mat part = image(cv::Rect(p.x, p.y, p.width + templ.cols - 1, p.height + templ.rows - 1));
      cv::Mat target = scores(p);
      cv::Mat piece = target;
      cv::matchTemplate(part, templ, piece, code);
      if (piece.data != target.data) piece.copyTo(target);
    }
  }
}

// One pass, the bands on one thread and the bands on every core, each
// followed by minMaxLoc as in the finder, in an order that rotates from one
// iteration to the next so that drift in the machine's load falls on all
// three alike.
void BM_ParallelVsOnePass(benchmark::State& state) {
  SplitCase& c = g_split_cases[static_cast<size_t>(state.range(0))];
  const cv::Mat image = imagefinder::LoadImageFile(c.image);
  const cv::Mat templ = imagefinder::LoadImageFile(c.templ);
  const int code = cv::TM_CCORR_NORMED;
  enum { kOnePass, kOneThread, kAllThreads, kKinds };
  std::vector<double> times[kKinds];
  cv::Mat maps[kKinds];
  auto run = [&](int kind) {
    cv::Mat scores;
    const auto start = std::chrono::steady_clock::now();
    switch (kind) {
      case kOnePass: cv::matchTemplate(image, templ, scores, code); break;
      case kOneThread: MatchBandsOnOneThread(image, templ, scores, code); break;
      default: imagefinder::MatchTemplateBanded(image, templ, scores, code); break;
    }
    double min_value = 0, max_value = 0;
    cv::Point min_loc, max_loc;
    cv::minMaxLoc(scores, &min_value, &max_value, &min_loc, &max_loc);
    times[kind].push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    benchmark::DoNotOptimize(max_loc);
    maps[kind] = scores;
  };
  int first = 0;
  for (auto _ : state) {
    for (int k = 0; k < kKinds; ++k) run((first + k) % kKinds);
    first = (first + 1) % kKinds;
  }
  for (int kind : {kOneThread, kAllThreads}) {
    if (maps[kind].size() != maps[kOnePass].size() ||
        std::memcmp(maps[kind].data, maps[kOnePass].data, maps[kOnePass].total() * sizeof(float)) != 0) {
      state.SkipWithError(kind == kOneThread ? "the bands on one thread differ from one pass"
                                             : "the bands on every core differ from one pass");
      return;
    }
  }
  const double one_pass = Median(times[kOnePass]), one_thread = Median(times[kOneThread]),
               all_threads = Median(times[kAllThreads]);
  c.parallel = all_threads / one_pass;
  c.banded = one_thread / one_pass;
  c.threads = all_threads / one_thread;
  state.counters["one_pass_ms"] = one_pass * 1000;
  state.counters["banded_1thread_ms"] = one_thread * 1000;
  state.counters["banded_ms"] = all_threads * 1000;
  state.counters["ratio"] = c.parallel;
}

BENCHMARK(BM_ParallelVsOnePass)->Arg(0)->Arg(1)->Iterations(9)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ParallelVsOnePass)->Arg(2)->Iterations(6)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  testing_support::TempDir dir;
  g_dir = &dir;
  WriteFixtures();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("threads: %u\n", std::thread::hardware_concurrency());
  for (const SplitCase& c : g_split_cases) {
    if (c.parallel <= 0) continue;
    const struct {
      const char* name;
      double ratio;
    } lines[] = {{"parallel/one-pass", c.parallel},
                 {"banded-one-thread/one-pass", c.banded},
                 {"all-threads/one-thread", c.threads}};
    for (const auto& line : lines) {
      std::printf("%s %dx%d %dx%d: %.2f\n", line.name, c.image_cols, c.image_rows, c.templ_cols, c.templ_rows,
                  line.ratio);
    }
  }
  return 0;
}
