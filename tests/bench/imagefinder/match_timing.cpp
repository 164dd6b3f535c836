// One half of the comparison of the Windows build's matching with the native
// build's (scripts/bench-native-ratio.sh): built from these sources in both
// trees, run on the same image files, it times one matchTemplate + minMaxLoc
// over the whole image (one pass) and the banded match + minMaxLoc that the
// finder runs, for each of the three methods on the benchmark cases.
//   match_timing write <folder>                  writes the cases' image files
//   match_timing time <folder> [reps] [threads]  times each, reps times (default 3)
//   match_timing first <folder> <kind> <case> <method> [threads]
//       times one call of kind (one-pass or banded) on case 1 to 3, as the
//       first matching of this process, after loading the images as
//       ImgSearch loads them: what Pixseek does
//   match_timing parts <folder> [reps] [threads]
//       the banded search of method 2 taken apart (see Parts below)
//   match_timing functions <folder> [reps]
//       one pass of method 2 taken apart by OpenCV function (Functions below)
// threads: the banded search's thread count (0 or none: one per core).
// "time" prints, per case and method, the median times and the result line
// of the verdict, for the script to put side by side:
//   one-pass 1920x1080 32x24 method 1: 183.512
//   banded 1920x1080 32x24 method 1: 97.004
//   result 1920x1080 32x24 method 1: 20,1200,945,32,24,true
// "first" prints one line "first-banded 1920x1080 32x24 method 1: 41.2".
// It ends non-zero when the banded map differs from one pass in any bit.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/core/hal/hal.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "tests/bench/bench_support.h"
#include "imagefinder/banded_match.h"
#include "imagefinder/finder_io.h"
#include "imagefinder/image_file.h"
#include "imagefinder/large_blocks.h"
#include "imagefinder/matching.h"

namespace {

struct Case {
  int cols, rows, templ_cols, templ_rows;
};

// The cases of the other benchmarks; the script names the same.
constexpr Case kCases[] = {{1920, 1080, 32, 24}, {1920, 1080, 64, 64}, {3840, 2160, 48, 48}};

std::string Name(const Case& c) {
  return std::to_string(c.cols) + "x" + std::to_string(c.rows) + " " + std::to_string(c.templ_cols) + "x" +
         std::to_string(c.templ_rows);
}

std::string File(const std::string& folder, const Case& c, const char* what) {
  return folder + "/" + what + "-" + std::to_string(c.cols) + "x" + std::to_string(c.rows) + "-" +
         std::to_string(c.templ_cols) + "x" + std::to_string(c.templ_rows) + ".png";
}

// A screen-like image: noise, blurred to a screen's smoothness; the template
// cut from low on it, where the last band is.
int Write(const std::string& folder) {
  for (const Case& c : kCases) {
    cv::Mat image(c.rows, c.cols, CV_8UC3);
    cv::RNG(1).fill(image, cv::RNG::UNIFORM, 0, 256);
    cv::GaussianBlur(image, image, cv::Size(9, 9), 3);
    const cv::Mat templ = image(cv::Rect(c.cols * 5 / 8, c.rows * 7 / 8, c.templ_cols, c.templ_rows)).clone();
    if (!cv::imwrite(File(folder, c, "screen"), image) || !cv::imwrite(File(folder, c, "button"), templ)) {
      std::fprintf(stderr, "cannot write into %s\n", folder.c_str());
      return 1;
    }
  }
  return 0;
}

using bench_support::Median;

int OpenCvCode(imagefinder::MatchMethod m) {
  return m == imagefinder::MatchMethod::SqDiffNormed ? cv::TM_SQDIFF_NORMED
         : m == imagefinder::MatchMethod::CCoeff     ? cv::TM_CCOEFF
                                                     : cv::TM_CCORR_NORMED;
}

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

int Time(const std::string& folder, int reps, int threads) {
  for (const Case& c : kCases) {
    const cv::Mat image = imagefinder::LoadImageFile(File(folder, c, "screen"));
    const cv::Mat templ = imagefinder::LoadImageFile(File(folder, c, "button"));
    if (image.empty() || templ.empty()) {
      std::fprintf(stderr, "cannot read the images of %s in %s\n", Name(c).c_str(), folder.c_str());
      return 1;
    }
    for (int method_no = 1; method_no <= 3; ++method_no) {
      const imagefinder::MatchMethod method = imagefinder::MethodFromNumber(method_no);
      const int code = OpenCvCode(method);
      std::vector<double> times[2];
      cv::Mat maps[2];
      double min_value = 0, max_value = 0;
      cv::Point min_loc, max_loc;
      auto run = [&](int banded) {
        cv::Mat scores;
        const auto start = std::chrono::steady_clock::now();
        if (banded) {
          imagefinder::MatchTemplateBanded(image, templ, scores, code, threads);
        } else {
          cv::matchTemplate(image, templ, scores, code);
        }
        cv::minMaxLoc(scores, &min_value, &max_value, &min_loc, &max_loc);
        times[banded].push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        maps[banded] = scores;
      };
      // Alternating which goes first, so that drift in the machine's load
      // falls on both alike; one pass last, for the verdict below.
      for (int i = 0; i < reps; ++i) {
        run(i % 2 == 0 ? 1 : 0);
        run(i % 2 == 0 ? 0 : 1);
      }
      const std::string name = Name(c) + " method " + std::to_string(method_no);
      if (maps[0].size() != maps[1].size() ||
          std::memcmp(maps[0].data, maps[1].data, maps[0].total() * sizeof(float)) != 0) {
        std::printf("banded map differs from one pass: %s\n", name.c_str());
        return 1;
      }
      const cv::Point best = method == imagefinder::MatchMethod::SqDiffNormed ? min_loc : max_loc;
      const imagefinder::Verdict verdict = imagefinder::JudgeMatch(method, min_value, max_value, best.x, best.y, 0);
      imagefinder::MatchOutputs out;
      out.MatchX = best.x;
      out.MatchY = best.y;
      out.TemplateWidth = templ.cols;
      out.TemplateHeight = templ.rows;
      out.Found = verdict.Found;
      std::printf("one-pass %s: %.3f\n", name.c_str(), Median(times[0]));
      std::printf("banded %s: %.3f\n", name.c_str(), Median(times[1]));
      std::printf("result %s: %s\n", name.c_str(), imagefinder::ResultLine(verdict.Score, out).c_str());
      std::fflush(stdout);
    }
  }
  return 0;
}


// Functions: one pass of method 2 on each case, in the steps that
// matchTemplate takes (OpenCV 4.6's crossCorr, tile by tile and channel by
// channel, then the normalisation from integral images), each step timed
// over all tiles:
//   zero      clearing the DFT buffer
//   planes    a channel of the tile into the buffer (mixChannels, convertTo)
//   dft       the forward DFT of the tile
//   spectrum  mulSpectrums with the template's spectrum
//   inverse   the inverse DFT
//   store     the tile into the map (convertTo, add)
//   integral  the sums and squared sums of the image (cv::integral)
//   normalise what matchTemplate takes beyond the unnormalised correlation
//             and the integral images
//   minmax    minMaxLoc over the map
// and the whole matchTemplate call.
int Functions(const std::string& folder, int reps) {
  for (const Case& c : kCases) {
    const cv::Mat image = imagefinder::LoadImageFile(File(folder, c, "screen"));
    const cv::Mat templ = imagefinder::LoadImageFile(File(folder, c, "button"));
    if (image.empty() || templ.empty()) return 1;
    const cv::Size map(image.cols - templ.cols + 1, image.rows - templ.rows + 1);
    auto extent = [](int t, int m) {
      const int wanted = std::min(std::max(cvRound(t * 4.5), 256 - t + 1), m);
      return std::min(cv::getOptimalDFTSize(wanted + t - 1) - t + 1, m);
    };
    const cv::Size block(extent(templ.cols, map.width), extent(templ.rows, map.height));
    const cv::Size dft(std::max(cv::getOptimalDFTSize(block.width + templ.cols - 1), 2),
                       cv::getOptimalDFTSize(block.height + templ.rows - 1));
    const int cn = image.channels();
    cv::Mat spectrum(dft, CV_32F, cv::Scalar::all(0));
    {
      cv::Mat t;
      cv::extractChannel(templ, t, 0);
      t.convertTo(spectrum(cv::Rect(cv::Point(), templ.size())), CV_32F);
      cv::dft(spectrum, spectrum, 0, templ.rows);
    }
    const auto forward = cv::hal::DFT2D::create(dft.width, dft.height, CV_32F, 1, 1, CV_HAL_DFT_IS_INPLACE,
                                                block.height + templ.rows - 1);
    const auto inverse = cv::hal::DFT2D::create(dft.width, dft.height, CV_32F, 1, 1,
                                                CV_HAL_DFT_IS_INPLACE | CV_HAL_DFT_INVERSE | CV_HAL_DFT_SCALE,
                                                block.height);
    enum { kZero, kPlanes, kDft, kSpectrum, kInverse, kStore, kIntegral, kNormalise, kMinMax, kWhole, kSteps };
    const char* const names[kSteps] = {"zero",     "planes",   "dft",       "spectrum", "inverse",
                                       "store",    "integral", "normalise", "minmax",   "whole"};
    std::vector<double> times[kSteps];
    cv::Mat buffer(dft, CV_32F), plane(block.height + templ.rows - 1, block.width + templ.cols - 1, CV_8U);
    cv::Mat corr(map, CV_32F);
    for (int r = 0; r < reps; ++r) {
      double t[kSteps] = {};
      auto timed = [&](int step, auto&& f) {
        const auto a = Clock::now();
        f();
        t[step] += Ms(Clock::now() - a);
      };
      // The full tiles only: the partial ones of the last row and column
      // take the same steps on fewer rows or columns.
      for (int y = 0; y + block.height <= map.height; y += block.height) {
        for (int x = 0; x + block.width <= map.width; x += block.width) {
          const cv::Mat src = image(cv::Rect(x, y, block.width + templ.cols - 1, block.height + templ.rows - 1));
          cv::Mat dst = buffer(cv::Rect(cv::Point(), src.size()));
          cv::Mat out = corr(cv::Rect(x, y, block.width, block.height));
          for (int k = 0; k < cn; ++k) {
            timed(kZero, [&] { buffer = cv::Scalar::all(0); });
            timed(kPlanes, [&] {
              const int pairs[] = {k, 0};
              cv::mixChannels(&src, 1, &plane, 1, pairs, 1);
              plane.convertTo(dst, CV_32F);
            });
            timed(kDft, [&] { forward->apply(buffer.data, buffer.step, buffer.data, buffer.step); });
            timed(kSpectrum, [&] { cv::mulSpectrums(buffer, spectrum, buffer, 0, true); });
            timed(kInverse, [&] { inverse->apply(buffer.data, buffer.step, buffer.data, buffer.step); });
            timed(kStore, [&] {
              const cv::Mat part = buffer(cv::Rect(0, 0, block.width, block.height));
              if (k == 0) {
                part.convertTo(out, CV_32F, 1, 0);
              } else {
                cv::add(part, out, out);
              }
            });
          }
        }
      }
      cv::Mat sum, sqsum, scores, unnormalised;
      timed(kIntegral, [&] { cv::integral(image, sum, sqsum, CV_64F); });
      timed(kWhole, [&] { cv::matchTemplate(image, templ, scores, cv::TM_CCORR_NORMED); });
      const auto a = Clock::now();
      cv::matchTemplate(image, templ, unnormalised, cv::TM_CCORR);
      t[kNormalise] = t[kWhole] - Ms(Clock::now() - a) - t[kIntegral];
      timed(kMinMax, [&] {
        double lo, hi;
        cv::minMaxLoc(scores, &lo, &hi);
      });
      for (int i = 0; i < kSteps; ++i) times[i].push_back(t[i]);
    }
    for (int i = 0; i < kSteps; ++i) {
      std::printf("function %s method 2 %s: %.3f\n", Name(c).c_str(), names[i], Median(times[i]));
    }
    std::fflush(stdout);
  }
  return 0;
}

int First(const std::string& folder, const std::string& kind, int case_no, int method_no, int threads) {
  if (case_no < 1 || case_no > 3 || method_no < 1 || method_no > 3 || (kind != "one-pass" && kind != "banded")) {
    std::fprintf(stderr, "first: kind one-pass or banded, case and method 1 to 3\n");
    return 2;
  }
  const Case& c = kCases[case_no - 1];
  // As ImgSearch does: the threads start while the images load.
  if (kind == "banded") imagefinder::PrepareBandedMatch(threads);
  const cv::Mat image = imagefinder::LoadImageFile(File(folder, c, "screen"));
  const cv::Mat templ = imagefinder::LoadImageFile(File(folder, c, "button"));
  if (image.empty() || templ.empty()) return 1;
  const int code = OpenCvCode(imagefinder::MethodFromNumber(method_no));
  double min_value = 0, max_value = 0;
  const auto start = Clock::now();
  {
    cv::Mat scores;
    if (kind == "banded") {
      imagefinder::MatchTemplateBanded(image, templ, scores, code, threads);
    } else {
      cv::matchTemplate(image, templ, scores, code);
    }
    cv::minMaxLoc(scores, &min_value, &max_value);
  }
  const double ms = Ms(Clock::now() - start);
  std::printf("first-%s %s method %d: %.3f\n", kind.c_str(), Name(c).c_str(), method_no, ms);
  return 0;
}

// Parts: the banded search of method 2 on each case taken apart by timing,
// in the same steps as MatchTemplateBanded (the same shares, one thread per
// share, the calling thread matching the first), each step timed:
//   start     from the first thread's start to the last thread running
//   work      each thread's matching, its mean and its longest
//   end       the whole banded match, threads joined
//   minmax    minMaxLoc over the map
// and MatchTemplateBanded itself (its workers kept from call to call),
// and beside it the pieces matched one after another on one thread, with
// the heap's fresh blocks (cv::Mat's standard allocator) and with the large
// blocks from the cache (warm), whose difference is what the fresh pages
// cost, and the bare thread start: threads-1 threads that only end.
struct Step {
  std::vector<double> start, work_mean, work_max, end, minmax;
};

void BandedSteps(const cv::Mat& image, const cv::Mat& templ, const std::vector<imagefinder::MapShare>& shares,
                 int code, Step& step) {
  cv::Mat scores(image.rows - templ.rows + 1, image.cols - templ.cols + 1, CV_32F);
  const size_t n = shares.size();
  std::vector<double> began(n), work(n);
  const auto t0 = Clock::now();
  auto run = [&](size_t j) {
    const auto a = Clock::now();
    began[j] = Ms(a - t0);
    for (const cv::Rect& p : shares[j]) {
      const cv::Mat part = image(cv::Rect(p.x, p.y, p.width + templ.cols - 1, p.height + templ.rows - 1));
      cv::Mat piece = scores(p);
      cv::matchTemplate(part, templ, piece, code);
    }
    work[j] = Ms(Clock::now() - a);
  };
  std::vector<std::thread> workers;
  for (size_t j = 1; j < n; ++j) workers.emplace_back(run, j);
  run(0);
  for (std::thread& w : workers) w.join();
  step.end.push_back(Ms(Clock::now() - t0));
  step.start.push_back(*std::max_element(began.begin(), began.end()));
  double sum = 0;
  for (double w : work) sum += w;
  step.work_mean.push_back(sum / n);
  step.work_max.push_back(*std::max_element(work.begin(), work.end()));
  double lo, hi;
  const auto m = Clock::now();
  cv::minMaxLoc(scores, &lo, &hi);
  step.minmax.push_back(Ms(Clock::now() - m));
}

double SerialPieces(const cv::Mat& image, const cv::Mat& templ, const std::vector<imagefinder::MapShare>& shares,
                    int code) {
  cv::Mat scores(image.rows - templ.rows + 1, image.cols - templ.cols + 1, CV_32F);
  const auto t0 = Clock::now();
  for (const imagefinder::MapShare& share : shares) {
    for (const cv::Rect& p : share) {
      const cv::Mat part = image(cv::Rect(p.x, p.y, p.width + templ.cols - 1, p.height + templ.rows - 1));
      cv::Mat piece = scores(p);
      cv::matchTemplate(part, templ, piece, code);
    }
  }
  return Ms(Clock::now() - t0);
}

int Parts(const std::string& folder, int reps, int threads) {
  imagefinder::UseLargeBlockCache();
  cv::MatAllocator* const cached = cv::Mat::getDefaultAllocator();
  cv::MatAllocator* const standard = cv::Mat::getStdAllocator();
  for (const Case& c : kCases) {
    const cv::Mat image = imagefinder::LoadImageFile(File(folder, c, "screen"));
    const cv::Mat templ = imagefinder::LoadImageFile(File(folder, c, "button"));
    if (image.empty() || templ.empty()) return 1;
    const int code = cv::TM_CCORR_NORMED;
    const auto shares = imagefinder::ShareScoreMap(image.size(), templ.size(), image.type(), code, threads);
    size_t pieces = 0;
    for (const auto& s : shares) pieces += s.size();
    Step fresh, warm;
    std::vector<double> serial_fresh, serial_warm, bare_threads, one_pass, finder;
    for (int i = 0; i < reps; ++i) {
      cv::Mat::setDefaultAllocator(standard);
      BandedSteps(image, templ, shares, code, fresh);
      serial_fresh.push_back(SerialPieces(image, templ, shares, code));
      cv::Mat::setDefaultAllocator(cached);
      BandedSteps(image, templ, shares, code, warm);
      serial_warm.push_back(SerialPieces(image, templ, shares, code));
      const auto t = Clock::now();
      std::vector<std::thread> idle;
      for (size_t j = 1; j < shares.size(); ++j) idle.emplace_back([] {});
      for (std::thread& w : idle) w.join();
      bare_threads.push_back(Ms(Clock::now() - t));
      cv::Mat scores;
      const auto o = Clock::now();
      cv::matchTemplate(image, templ, scores, code);
      one_pass.push_back(Ms(Clock::now() - o));
      const auto b = Clock::now();
      imagefinder::MatchTemplateBanded(image, templ, scores, code, threads);
      finder.push_back(Ms(Clock::now() - b));
    }
    auto line = [&](const char* what, Step& s) {
      std::printf("parts %s method 2 %s: start %.2f, work mean %.2f max %.2f, end %.2f, minmax %.2f ms\n",
                  Name(c).c_str(), what, Median(s.start), Median(s.work_mean), Median(s.work_max), Median(s.end),
                  Median(s.minmax));
    };
    std::printf("parts %s method 2: %zu threads, %zu pieces; one pass %.2f ms; the finder's banded match %.2f ms\n",
                Name(c).c_str(), shares.size(), pieces, Median(one_pass), Median(finder));
    line("heap", fresh);
    line("cache", warm);
    std::printf("parts %s method 2 on one thread: pieces %.2f ms from the heap, %.2f ms from the cache; "
                "%zu bare threads %.2f ms\n",
                Name(c).c_str(), Median(serial_fresh), Median(serial_warm), shares.size() - 1,
                Median(bare_threads));
    std::fflush(stdout);
  }
  cv::Mat::setDefaultAllocator(cached);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  auto number = [&](int i, int fallback) { return argc > i ? std::atoi(argv[i]) : fallback; };
  if (argc >= 3 && command == "write") return Write(argv[2]);
  if (argc >= 3 && command == "time") return Time(argv[2], std::max(1, number(3, 3)), number(4, 0));
  if (argc >= 6 && command == "first") return First(argv[2], argv[3], number(4, 0), number(5, 0), number(6, 0));
  if (argc >= 3 && command == "parts") return Parts(argv[2], std::max(1, number(3, 5)), number(4, 0));
  if (argc >= 3 && command == "functions") return Functions(argv[2], std::max(1, number(3, 5)));
  std::fprintf(stderr,
               "usage: match_timing write <folder> | time <folder> [reps] [threads] |\n"
               "       first <folder> one-pass|banded <case> <method> [threads] | parts <folder> [reps] [threads] |\n"
               "       functions <folder> [reps]\n");
  return 2;
}
