// ImgSearch against the bare OpenCV calls it is built on (imread,
// matchTemplate, minMaxLoc) on the same files, in one run: a 1920 by 1080
// colour screen and a 32 by 24 template, under each method. The counter
// "ratio" is ImgSearch's time over the bare calls' time; the goal is at most
// 1.05.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "imagefinder/matching.h"
#include "tests/unit/test_support.h"

namespace {

testing_support::TempDir* g_dir = nullptr;
std::string g_screen;
std::string g_button;

void WriteFixtures() {
  cv::Mat screen(1080, 1920, CV_8UC3);
  cv::RNG rng(1);
  rng.fill(screen, cv::RNG::UNIFORM, 0, 256);
  cv::GaussianBlur(screen, screen, cv::Size(9, 9), 3);  // screen-like smoothness
  const cv::Mat button = screen(cv::Rect(1200, 700, 32, 24)).clone();
  g_screen = g_dir->File("screen.bmp");
  g_button = g_dir->File("button.png");
  cv::imwrite(g_screen, screen);
  cv::imwrite(g_button, button);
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

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  testing_support::TempDir dir;
  g_dir = &dir;
  WriteFixtures();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
