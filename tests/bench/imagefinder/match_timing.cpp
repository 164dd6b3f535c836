// One half of the comparison of the Windows build's matching with the native
// build's (scripts/bench-native-ratio.sh): built from these sources in both
// trees, run on the same image files, it times one matchTemplate + minMaxLoc
// over the whole image (one pass) and the banded match + minMaxLoc that the
// finder runs, for each of the three methods on the benchmark cases.
//   match_timing write <folder>          writes the cases' image files
//   match_timing time <folder> [reps]    times each, reps times (default 3)
// "time" prints, per case and method, the median times and the result line
// of the verdict, for the script to put side by side:
//   one-pass 1920x1080 32x24 method 1: 183.512
//   banded 1920x1080 32x24 method 1: 97.004
//   result 1920x1080 32x24 method 1: 20,1200,945,32,24,true
// It ends non-zero when the banded map differs from one pass in any bit.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "imagefinder/banded_match.h"
#include "imagefinder/finder_io.h"
#include "imagefinder/image_file.h"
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

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

int OpenCvCode(imagefinder::MatchMethod m) {
  return m == imagefinder::MatchMethod::SqDiffNormed ? cv::TM_SQDIFF_NORMED
         : m == imagefinder::MatchMethod::CCoeff     ? cv::TM_CCOEFF
                                                     : cv::TM_CCORR_NORMED;
}

int Time(const std::string& folder, int reps) {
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
          imagefinder::MatchTemplateBanded(image, templ, scores, code);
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

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (argc >= 3 && command == "write") return Write(argv[2]);
  if (argc >= 3 && command == "time") return Time(argv[2], argc > 3 ? std::max(1, std::atoi(argv[3])) : 3);
  std::fprintf(stderr, "usage: match_timing write <folder> | time <folder> [reps]\n");
  return 2;
}
