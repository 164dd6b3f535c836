// The match viewer's rules apart from its window: its search gives the
// finder's own result line, its words for the range of T, the command it
// copies, and how arguments, dropped files and stored settings fill it.

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <optional>
#include <chrono>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "imagefinder/finder_io.h"
#include "base/latest_worker.h"
#include "imagefinder/matching.h"
#include "viewer/search.h"
#include "viewer/advice.h"
#include "viewer/input.h"
#include "viewer/words.h"
#include "tests/unit/viewer/scene_support.h"
#include "tests/unit/test_support.h"

using namespace imagefinder;
using namespace imagefinder::viewer;
using scene_support::Noise;
using scene_support::WriteImage;
using testing_support::TempDir;

namespace {

// Fixtures for every outcome the viewer tells apart, generated small.
class ViewerFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    cv::Mat screen = Noise(60, 80, CV_8UC3, 100, 140, 1);
    const cv::Mat button = Noise(8, 12, CV_8UC3, 0, 256, 2);
    button.copyTo(screen(cv::Rect(30, 20, 12, 8)));
    WriteImage(F("screen.png"), screen);
    WriteImage(F("button.png"), button);
    cv::Mat worn = button.clone();
    cv::subtract(worn, Noise(8, 12, CV_8UC3, 0, 90, 3), worn);
    WriteImage(F("worn.png"), worn);
    // Rule 1: a white template at (0, 0) of a black image.
    cv::Mat black(40, 60, CV_8UC3, cv::Scalar::all(0));
    const cv::Mat white(8, 8, CV_8UC3, cv::Scalar::all(255));
    WriteImage(F("black.png"), black);
    white.copyTo(black(cv::Rect(0, 0, 8, 8)));
    WriteImage(F("corner.png"), black);
    WriteImage(F("white.png"), white);
    // Rule 3: correlation coefficient of a rising step in a rise and a fall.
    WriteImage(F("step.png"), (cv::Mat_<uchar>(1, 2) << 0, 1));
    WriteImage(F("risefall.png"), (cv::Mat_<uchar>(1, 3) << 0, 2, 0));
    WriteImage(F("deep.png"), Noise(60, 80, CV_16UC3, 0, 65536, 4));
    WriteImage(F("grey.png"), Noise(8, 12, CV_8UC1, 0, 256, 5));
    WriteImage(F("greyscreen.png"), Noise(60, 80, CV_8UC1, 0, 256, 7));
    WriteImage(F("large.png"), Noise(70, 90, CV_8UC3, 0, 256, 6));
    testing_support::WriteFile(F("corrupt.png"), testing_support::PatternBytes(500));
  }
  std::string F(const std::string& name) const { return dir_.File(name); }
  TempDir dir_;
};

TEST_F(ViewerFiles, TheResultLineIsTheFindersAndTheWordsSayWhatDecided) {
  const struct {
    const char* templ;
    const char* image;
    int32_t method;
    int32_t t;
    const char* range;  // the range words begin so, or, after "…", hold that
  } cases[] = {
      {"button.png", "screen.png", 1, 0, "T が 20 以下なら見つかります（今の T = 0：見つかりました）"},
      {"button.png", "screen.png", 2, 20, "T が 20 以下なら見つかります（今の T = 20：見つかりました）"},
      {"button.png", "screen.png", 2, 21, "T が 20 以下なら見つかります（今の T = 21：見つかりません）"},
      {"button.png", "screen.png", 3, 0, "T に関係なく見つかります"},
      {"worn.png", "screen.png", 7, 0, "T が "},
      {"white.png", "corner.png", 2, 0, "どの T でも見つかりません：最良の位置が左上の角 (0,0) で完全に一致"},
      {"white.png", "black.png", 1, 0, "どの T でも見つかりません：どの位置の値も 1 で"},
      {"step.png", "risefall.png", 3, 0, "どの T でも見つかりません：MinValue が -0.9 以下で"},
      {"missing.png", "screen.png", 1, 0, "画像を読み込めません：テンプレート画像"},
      {"button.png", "corrupt.png", 1, 0, "画像を読み込めません：検索画像"},
      {"corrupt.png", "missing.png", 1, 0, "画像を読み込めません：テンプレート画像と検索画像"},
      {"button.png", "deep.png", 1, 0, "…deep.png」（80×60）は読み込めましたが照合できません：16 ビットの画像です。"},
      // Pairs that cannot be matched: what happened, each file on a line
      // with its size, what to do.
      {"large.png", "screen.png", 1, 0, "照合できません：テンプレート画像が検索画像より大きいです。\r\nテンプレート画像「"},
      {"large.png", "screen.png", 1, 0, "…large.png」（90×70）\r\n検索画像「"},
      {"large.png", "screen.png", 1, 0, "…screen.png」（80×60）\r\n検索画像より小さいテンプレートを使うか"},
      {"grey.png", "screen.png", 1, 0, "照合できません：テンプレート画像はグレー、検索画像はカラーです。\r\nテンプレート画像「"},
      {"grey.png", "screen.png", 1, 0, "…grey.png」（12×8）\r\n検索画像「"},
      {"grey.png", "screen.png", 1, 0, "…screen.png」（80×60）\r\n両方をカラーで（または両方をグレーで）"},
      {"button.png", "greyscreen.png", 1, 0, "照合できません：テンプレート画像はカラー、検索画像はグレーです。"},
      {"button.png", "greyscreen.png", 1, 0, "…greyscreen.png」（80×60）\r\n"},
  };
  for (const auto& c : cases) {
    const SearchOutcome o = RunSearch({F(c.templ), F(c.image), nullptr, c.method, c.t, true});
    MatchOutputs out;
    const int32_t score = ImgSearch(F(c.templ), F(c.image), c.method, c.t, out);
    EXPECT_EQ(o.ResultLine, ResultLine(score, out)) << c.templ << " in " << c.image;
    const std::string range(c.range);
    if (range.rfind("…", 0) == 0) {
      EXPECT_NE(RangeText(o).find(range.substr(std::string("…").size())), std::string::npos) << RangeText(o);
    } else {
      EXPECT_EQ(RangeText(o).rfind(range, 0), 0u) << RangeText(o);
    }
    // The picture exists exactly when the search image loaded.
    EXPECT_EQ(o.Picture.empty(), o.ImageDepth < 0) << c.image;
    if (!o.Picture.empty()) {
      EXPECT_EQ(o.Picture.type(), CV_8UC4);
    }
  }
}

TEST_F(ViewerFiles, ACaptureInMemoryMatchesAsItsSavedFileDoes) {
  // A capture is 8-bit BGR, as a 24-bit BMP of it loads again.
  const auto screen = std::make_shared<const cv::Mat>(cv::imread(F("screen.png"), cv::IMREAD_COLOR));
  WriteImage(F("capture.bmp"), *screen);
  for (int32_t method : {1, 2, 3}) {
    const SearchOutcome memory = RunSearch({F("worn.png"), "", screen, method, 3, false});
    const SearchOutcome file = RunSearch({F("worn.png"), F("capture.bmp"), nullptr, method, 3, false});
    EXPECT_EQ(memory.ResultLine, file.ResultLine) << method;
    EXPECT_EQ(memory.Match.MinValue, file.Match.MinValue) << method;
  }
  // The heat map keeps the picture's size and colours the placements.
  const SearchOutcome plain = RunSearch({F("button.png"), F("screen.png"), nullptr, 1, 0, false});
  const SearchOutcome heat = RunSearch({F("button.png"), F("screen.png"), nullptr, 1, 0, true});
  ASSERT_EQ(heat.Picture.size(), plain.Picture.size());
  EXPECT_GT(cv::norm(heat.Picture, plain.Picture, cv::NORM_L1), 0.0);
}

TEST(RangeText, TheEdgesOfTheRangeOfT) {
  // Found exactly when T ≤ Score, under both thresholded methods.
  for (int32_t method : {1, 2}) {
    for (int32_t score : {20, 0, -7}) {
      for (int32_t t : {score, score + 1, score - 1}) {
        SearchOutcome o;
        o.Job.MethodNo = method;
        o.Job.ThresholdOffset = t;
        o.Match.Status = MatchStatus::Matched;
        o.Match.Rule = method == 1 ? 4 : 5;
        o.Match.Score = score;
        o.Match.Outputs.Found = score >= t;
        const std::string verdict = t <= score ? "見つかりました" : "見つかりません";
        const std::string s = std::to_string(score);
        // Not found, it says which T finds it.
        EXPECT_EQ(RangeText(o), "T が " + s + " 以下なら見つかります（今の T = " + std::to_string(t) + "：" + verdict +
                                    "）" +
                                    (t <= score ? "" : "\r\n最良の位置のスコア " + s + " が T に届きません。T を " + s +
                                                           " 以下にすると見つかります。"));
        EXPECT_NE(ValuesText(o).find("スコア = " + std::to_string(score) + "　" + verdict), std::string::npos);
      }
    }
  }
}

TEST(RangeText, TheVerdictFromJudgeMatchAtTheEdge) {
  // Method 1, MinValue 0.13 gives Score 7: found at T 7, not at T 8.
  for (int32_t t : {7, 8}) {
    const Verdict v = JudgeMatch(MatchMethod::SqDiffNormed, 0.13, 0.9, 5, 5, t);
    SearchOutcome o;
    o.Job.ThresholdOffset = t;
    o.Match.Status = MatchStatus::Matched;
    o.Match.Rule = v.Rule;
    o.Match.Score = v.Score;
    o.Match.Outputs.Found = v.Found;
    EXPECT_EQ(RangeText(o), t == 7 ? "T が 7 以下なら見つかります（今の T = 7：見つかりました）"
                                   : "T が 7 以下なら見つかります（今の T = 8：見つかりません）\r\n"
                                     "最良の位置のスコア 7 が T に届きません。T を 7 以下にすると見つかります。");
  }
}

TEST(PixseekCommand, QuotesPathsAsAPlayerPassesThem) {
  EXPECT_EQ(PixseekCommand("C:\\ツール\\Pixseek.exe", "C:\\画像\\ボタン 1.png", "C:\\a b\\screen.bmp", 2, -5),
            "\"C:\\ツール\\Pixseek.exe\" \"C:\\画像\\ボタン 1.png\" \"C:\\a b\\screen.bmp\" 2 -5");
  // A trailing backslash would escape the closing quote.
  EXPECT_EQ(PixseekCommand("D:\\Pixseek.exe", "C:\\", "", 1, 0), "\"D:\\Pixseek.exe\" \"C:\\\\\" \"\" 1 0");
  // Without a path, the bare name.
  EXPECT_EQ(PixseekCommand("", "a.png", "b.png", 3, 7), "Pixseek.exe \"a.png\" \"b.png\" 3 7");
}

TEST(ParseThresholdText, OnlyAWholeNumberInTsRange) {
  const struct {
    const char* text;
    std::optional<int32_t> t;
  } cases[] = {
      {"0", 0},          {"-12", -12},      {"+5", 5},          {"  7 ", 7},        {"\t-3", -3},
      {"007", 7},        {"2147483647", INT32_MAX},            {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},         {"-2147483649", std::nullopt},       {"99999999999", std::nullopt},
      {"x-12a", std::nullopt},              {"12a", std::nullopt},                {"1.5", std::nullopt},
      {"", std::nullopt},  {"  ", std::nullopt}, {"-", std::nullopt},  {"+", std::nullopt},
      {"+-1", std::nullopt}, {"--1", std::nullopt}, {"- 1", std::nullopt}, {"1 2", std::nullopt},
      {"１２", std::nullopt},  // full-width digits
  };
  for (const auto& c : cases) EXPECT_EQ(ParseThresholdText(c.text), c.t) << "[" << c.text << "]";
  const std::string hint = ThresholdTextHint();
  EXPECT_NE(hint.find("-2147483648 ～ 2147483647 の整数"), std::string::npos) << hint;
  EXPECT_NE(hint.find("入力してください"), std::string::npos) << hint;
}

TEST(ParseArguments, ConvertsAsPixseekDoesAndEachIsOptional) {
  const auto none = ParseArguments({});
  EXPECT_FALSE(none.TemplatePath || none.ImagePath || none.MethodNo || none.ThresholdOffset);
  const auto two = ParseArguments({"t.png", "i.png"});
  EXPECT_EQ(two.ImagePath, "i.png");
  EXPECT_FALSE(two.MethodNo);
  const auto all = ParseArguments({"t.png", "i.png", "abc", "$A", "extra"});
  EXPECT_EQ(all.TemplatePath, "t.png");
  EXPECT_EQ(all.MethodNo, 0);
  EXPECT_EQ(all.ThresholdOffset, 10);
  EXPECT_EQ(MethodChoice(*all.MethodNo), 2);
  EXPECT_EQ(MethodChoice(3), 3);
  EXPECT_EQ(MethodChoice(-1), 2);
}

TEST(PlaceDroppedFiles, FillsEmptyFieldsTemplateFirst) {
  const struct {
    bool templ_empty, image_empty;
    std::vector<std::string> files;
    std::optional<std::string> templ, image;
  } cases[] = {
      {true, true, {"a", "b", "c"}, "a", "b"},
      {true, true, {"a"}, "a", std::nullopt},
      {false, true, {"a", "b"}, std::nullopt, "a"},
      {true, false, {"a", "b"}, "a", std::nullopt},
      {false, false, {"a"}, std::nullopt, "a"},
      {false, false, {"a", "b"}, "a", "b"},
      {true, true, {}, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto d = PlaceDroppedFiles(c.templ_empty, c.image_empty, c.files);
    EXPECT_EQ(d.TemplatePath, c.templ) << c.templ_empty << c.image_empty << c.files.size();
    EXPECT_EQ(d.ImagePath, c.image) << c.templ_empty << c.image_empty << c.files.size();
  }
}

TEST(FolderOf, KeepsTheDrive) {
  EXPECT_EQ(FolderOf("C:\\a\\b.png"), "C:\\a");
  EXPECT_EQ(FolderOf("C:b.png"), "C:");
  EXPECT_EQ(FolderOf("b.png"), "");
}

TEST(LatestWorker, ANewerJobReplacesAWaitingOneAndTheLastIsKept) {
  std::atomic<bool> release{false};
  std::atomic<bool> started{false};
  std::vector<int> ran;
  std::atomic<int> ready{0};
  {
    LatestWorker<int, int> worker(
        [&](const int& job) {
          if (job == 1) started = true;
          while (job == 1 && !release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          ran.push_back(job);
          return job * 10;
        },
        [&] { ++ready; });
    worker.Submit(1);
    // Job 1 runs and holds the thread; 2 and 3 wait in turn, 3 replacing 2.
    while (!started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    worker.Submit(2);
    worker.Submit(3);
    release = true;
    while (ready < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    while (worker.Busy()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(worker.TakeFinished(), 30);
    EXPECT_EQ(worker.TakeFinished(), std::nullopt);
  }
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
}

}  // namespace

