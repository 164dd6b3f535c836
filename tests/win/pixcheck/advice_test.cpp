// What Pixcheck.exe tells a macro author beyond the verdict, read from
// another program: the runner-ups with the warning, the three methods'
// lines (against three Pixseek runs), why a file does not load, and the
// match seen up close after zooming with the real mouse wheel.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <sstream>

#include "viewer/advice.h"
#include "viewer/input.h"
#include "viewer/words.h"
#include "pixcheck_driver.h"
#include "scenes.h"
#include "wizard/real_input.h"

using namespace pixcheck_test;
using testing_support::TempDir;

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// The inside of the found outline (drawn in RGB(0, 200, 0), 3 pixels wide)
// in a grab: the rows and columns where the colour runs longest are its
// edges; the rank's tag above it is short and left out.
std::optional<cv::Rect> FoundOutline(const cv::Mat& grab) {
  cv::Mat green;
  cv::inRange(grab, cv::Scalar(0, 200, 0), cv::Scalar(0, 200, 0), green);
  cv::Mat rows, cols;
  cv::reduce(green / 255, rows, 1, cv::REDUCE_SUM, CV_32S);
  cv::reduce(green / 255, cols, 0, cv::REDUCE_SUM, CV_32S);
  double row_max = 0, col_max = 0;
  cv::minMaxLoc(rows, nullptr, &row_max);
  cv::minMaxLoc(cols, nullptr, &col_max);
  if (row_max < 8 || col_max < 8) return std::nullopt;
  std::vector<int> edge_rows, edge_cols;
  // The tag's columns add to the left edge's: half the longest still
  // takes the right edge and leaves the tag's other columns out.
  for (int y = 0; y < rows.rows; ++y)
    if (rows.at<int>(y) >= 0.5 * row_max) edge_rows.push_back(y);
  for (int x = 0; x < cols.cols; ++x)
    if (cols.at<int>(x) >= 0.5 * col_max) edge_cols.push_back(x);
  // Inside: past the first edge's last line, before the second's first.
  auto inner = [](const std::vector<int>& v) -> std::optional<std::pair<int, int>> {
    for (size_t i = 1; i < v.size(); ++i)
      if (v[i] > v[i - 1] + 1) return std::make_pair(v[i - 1] + 1, v[i]);
    return std::nullopt;
  };
  const auto ys = inner(edge_rows), xs = inner(edge_cols);
  if (!ys || !xs) return std::nullopt;
  return cv::Rect(xs->first, ys->first, xs->second - xs->first, ys->second - ys->first);
}

using PixcheckAdvice = ViewerTest;

TEST_F(PixcheckAdvice, TwoEqualButtonsAreListedAndTheAuthorIsWarned) {
  const TwoButtons scene;
  WriteImage(F("dialog.png"), scene.Screen);
  WriteImage(F("ok.png"), scene.Button);
  Viewer v = StartViewer(Args("ok.png", "dialog.png", 1));
  ASSERT_TRUE(v.window);
  ASSERT_TRUE(v.Shows(PixseekLine(Args("ok.png", "dialog.png", 1)), kPatience)) << v.Text(ids::kResult);
  ASSERT_TRUE(harness::WaitUntil([&] { return !v.Text(ids::kWarning).empty(); }, kPatience));
  // The best and the other button, best first, each with its place.
  const auto lines = Lines(v.Text(ids::kPlacements));
  ASSERT_GE(lines.size(), 2u) << v.Text(ids::kPlacements);
  const std::string first = std::to_string(TwoButtons::kFirstX - 2), second = std::to_string(TwoButtons::kSecondX - 2);
  const std::string y = std::to_string(TwoButtons::kY - 2);
  EXPECT_NE(lines[0].find(first), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find(second), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find(y), std::string::npos) << lines[1];
  EXPECT_TRUE(IsWindowVisible(v.Control(ids::kWarning)));
  SaveScreenshot(v.window, "pixcheck-two-buttons");

  // A template that fits once: no warning, and the control gives way.
  const LargeScreen unique;
  WriteImage(F("large.bmp"), unique.Screen);
  WriteImage(F("patch.png"), unique.Patch);
  v.SetText(ids::kTemplatePath, F("patch.png"));
  v.SetText(ids::kImagePath, F("large.bmp"));
  ASSERT_TRUE(v.Shows("20,700,500,90,60,true", kPatience)) << v.Text(ids::kResult);
  EXPECT_EQ(v.Text(ids::kWarning), "");
  EXPECT_FALSE(IsWindowVisible(v.Control(ids::kWarning)));
  v.Close();
}

TEST_F(PixcheckAdvice, TheMethodTableHasPixseeksLineForEachMethod) {
  const LoudCopy scene;
  WriteImage(F("loud.png"), scene.Screen);
  WriteImage(F("faint.png"), scene.Patch);
  for (int selected : {1, 3}) {
    SCOPED_TRACE(selected);
    Viewer v = StartViewer(Args("faint.png", "loud.png", selected, 5));
    ASSERT_TRUE(v.window);
    ASSERT_TRUE(v.Settled(kPatience));
    // Each method's line begins with its mark ("●" selected, "○" not);
    // the lines under them explain.
    std::vector<std::string> lines;
    auto heads = [&] {
      lines.clear();
      for (const std::string& line : Lines(v.Text(ids::kMethods)))
        if (line.rfind("●", 0) == 0 || line.rfind("○", 0) == 0) lines.push_back(line);
      return lines.size() == 3;
    };
    ASSERT_TRUE(harness::WaitUntil(heads, kPatience)) << v.Text(ids::kMethods);
    for (int method = 1; method <= 3; ++method) {
      const std::string pixseek = PixseekLine(Args("faint.png", "loud.png", method, 5));
      EXPECT_NE(lines[method - 1].find(pixseek), std::string::npos) << method << ": " << lines[method - 1];
    }
    // Method 3 reports the loud copy, found; the window says that its place
    // is not the normalised methods'.
    std::ostringstream loud_place;
    loud_place << ',' << LoudCopy::kLoudX << ',' << LoudCopy::kLoudY << ',';
    EXPECT_NE(lines[2].find(loud_place.str()), std::string::npos)
        << lines[2];
    EXPECT_FALSE(v.Text(ids::kMethod3Note).empty());
    // Only the selected line is marked: it begins unlike the other two,
    // which begin alike.
    auto head = [&](int method) { return lines[method - 1].substr(0, 3); };
    const int others[2] = {selected == 1 ? 2 : 1, selected == 3 ? 2 : 3};
    EXPECT_EQ(head(others[0]), head(others[1]));
    EXPECT_NE(head(selected), head(others[0]));
    if (selected == 3) SaveScreenshot(v.window, "pixcheck-method3-wrong");
    v.Close();
  }
}

TEST_F(PixcheckAdvice, EachFailedLoadSaysWhyAndNamesTheFile) {
  using imagefinder::viewer::LoadReason;
  WriteImage(F("button.png"), Noise(20, 30, CV_8UC3, 0, 256, 41));
  WriteImage(F("screen.png"), Noise(120, 160, CV_8UC3, 0, 256, 42));
  WriteImage(F("deep.png"), Noise(20, 30, CV_16UC3, 0, 65536, 43));
  // A PPM: an image, but of none of the three formats.
  testing_support::WriteFile(F("icon.ppm"), std::string("P6\n2 2\n255\n") + std::string(12, '\x7f'));
  // A PNG cut after its header.
  std::vector<uchar> png;
  cv::imencode(".png", Noise(20, 30, CV_8UC3, 0, 256, 44), png);
  testing_support::WriteFile(F("cut.png"), std::string(png.begin(), png.begin() + 60));
  const struct {
    const char* file;
    LoadReason reason;
  } cases[] = {
      {"missing.png", LoadReason::Missing},
      {"icon.ppm", LoadReason::Unsupported},
      {"deep.png", LoadReason::SixteenBit},
      {"cut.png", LoadReason::Damaged},
  };
  Viewer v = StartViewer(Args("button.png", "screen.png", 2));
  ASSERT_TRUE(v.window);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    for (int field : {ids::kTemplatePath, ids::kImagePath}) {
      v.SetText(ids::kTemplatePath, field == ids::kTemplatePath ? F(c.file) : F("button.png"));
      v.SetText(ids::kImagePath, field == ids::kImagePath ? F(c.file) : F("screen.png"));
      // The reason's own words (as the core words it after the file's
      // name, up to any advice in brackets), and the file.
      const std::string text = imagefinder::viewer::LoadFailureText(c.reason, F(c.file));
      std::string why = text.substr(text.find("：") + std::string("：").size());
      why = why.substr(0, why.find("（"));
      // Only the newest request's outcome counts: the previous case may have
      // shown the same words for the same file in the other field.
      EXPECT_TRUE(harness::WaitUntil(
          [&] {
            if (v.Searching()) return false;
            const std::string range = v.Text(ids::kRange);
            return range.find(why) != std::string::npos && range.find("「" + F(c.file) + "」") != std::string::npos;
          },
          kPatience))
          << v.Text(ids::kRange) << " does not say " << why;
      // The result line is Pixseek's for a failed load.
      EXPECT_EQ(v.Text(ids::kResult), "-1,0,0,0,0,false");
    }
  }
  v.Close();
}

TEST_F(PixcheckAdvice, ZoomedOnTheBestPlacementTheOutlineHoldsTheTemplate) {
  const LargeScreen scene;
  WriteImage(F("large.bmp"), scene.Screen);
  WriteImage(F("patch.png"), scene.Patch);
  Viewer v = StartViewer(Args("patch.png", "large.bmp", 2));
  ASSERT_TRUE(v.window);
  ASSERT_TRUE(v.Shows("20,700,500,90,60,true", kPatience)) << v.Text(ids::kResult);
  SetForegroundWindow(v.window);
  ASSERT_TRUE(harness::WaitUntil([&] { return v.Text(ids::kZoom).rfind("全体", 0) == 0; }, kPatience))
      << v.Text(ids::kZoom);

  // At the fitting scale the outline is small; the wheel over it enlarges.
  RECT frame;
  GetWindowRect(v.window, &frame);
  std::optional<cv::Rect> outline;
  ASSERT_TRUE(harness::WaitUntil([&] { return (outline = FoundOutline(Grab(v.window))).has_value(); }, kPatience));
  const POINT centre{frame.left + outline->x + outline->width / 2, frame.top + outline->y + outline->height / 2};
  live::ClickAt(centre);
  for (int notch = 0; notch < 8; ++notch) {
    const std::string before = v.Text(ids::kZoom);
    INPUT wheel{};
    wheel.type = INPUT_MOUSE;
    wheel.mi.dwFlags = MOUSEEVENTF_WHEEL;
    wheel.mi.mouseData = WHEEL_DELTA;
    SendInput(1, &wheel, sizeof wheel);
    ASSERT_TRUE(harness::WaitUntil([&] { return v.Text(ids::kZoom) != before; }, kPatience)) << notch;
  }
  EXPECT_EQ(v.Text(ids::kZoom).rfind("倍率", 0), 0u) << v.Text(ids::kZoom);
  // The hover over the placement tells its score.
  EXPECT_FALSE(v.Text(ids::kStatus).empty());

  // Inside the outline now: the template's pixels, each several screen
  // pixels wide.
  const cv::Mat grab = Grab(v.window);
  outline = FoundOutline(grab);
  ASSERT_TRUE(outline);
  EXPECT_GT(outline->width, 2 * scene.Patch.cols) << "not enlarged";
  cv::Mat inside, diff;
  cv::resize(grab(*outline), inside, scene.Patch.size(), 0, 0, cv::INTER_AREA);
  cv::absdiff(inside, scene.Patch, diff);
  EXPECT_LT(cv::mean(diff)[0], 12.0);
  SaveScreenshot(v.window, "pixcheck-zoomed-match");

  // The fit button shows the whole image again.
  live::ClickWindow(v.Control(ids::kZoomFit));
  EXPECT_TRUE(harness::WaitUntil([&] { return v.Text(ids::kZoom).rfind("全体", 0) == 0; }, kPatience));
  v.Close();
}

TEST_F(PixcheckAdvice, TheHeatMapHasALegend) {
  const TwoButtons scene;
  WriteImage(F("dialog.png"), scene.Screen);
  WriteImage(F("ok.png"), scene.Button);
  Viewer v = StartViewer(Args("ok.png", "dialog.png", 1));
  ASSERT_TRUE(v.window);
  ASSERT_TRUE(v.Settled(kPatience));
  EXPECT_FALSE(IsWindowVisible(v.Control(ids::kLegend)));
  v.Click(ids::kHeatMap);
  ASSERT_TRUE(harness::WaitUntil([&] { return IsWindowVisible(v.Control(ids::kLegend)) != FALSE; }, kPatience));
  ASSERT_TRUE(v.Settled(kPatience));
  // Its words: the scale's cold end (a percentile on this screen, whose
  // flat face would otherwise set it) and its best end.
  const std::string legend = v.Text(ids::kLegend);
  EXPECT_NE(legend.find("上位 10 % の境 "), std::string::npos) << legend;
  EXPECT_NE(legend.find("最良 "), std::string::npos) << legend;
  SaveScreenshot(v.window, "pixcheck-legend");
  v.Close();
}

}  // namespace

namespace {

// A 4000×3000 screen: the search with its advice (three methods, the
// runner-ups) runs on the worker thread; the window answers all along and
// is never seen hung, also while the picture is taken over at the end.
TEST_F(PixcheckAdvice, TheWindowAnswersWhileALargeSearchRuns) {
  cv::Mat screen = Noise(3000, 4000, CV_8UC3, 60, 200, 51);
  const cv::Mat icon = Noise(48, 64, CV_8UC3, 0, 256, 52);
  icon.copyTo(screen(cv::Rect(3100, 2200, 64, 48)));
  WriteImage(F("huge-screen.bmp"), screen);
  WriteImage(F("icon.png"), icon);
  const TwoButtons small;
  WriteImage(F("dialog.png"), small.Screen);
  WriteImage(F("ok.png"), small.Button);
  // First a small search, shown; then the large one is asked for.
  Viewer v = StartViewer(Args("ok.png", "dialog.png", 2));
  ASSERT_TRUE(v.window);
  const std::string previous = PixseekLine(Args("ok.png", "dialog.png", 2));
  ASSERT_TRUE(v.Shows(previous)) << v.Text(ids::kResult);
  // Painted in black once the window has drawn it (the text comes first).
  ASSERT_TRUE(harness::WaitUntil([&] { return DarkPixels(Grab(v.window), v.window, v.Control(ids::kResult)) > 3; },
                                 kPatience));
  v.SetText(ids::kTemplatePath, F("icon.png"));
  v.SetText(ids::kImagePath, F("huge-screen.bmp"));
  // While it runs, what is shown is the previous request's and says so:
  // the status line, and texts greyed (no black pixel left in the result
  // line), the picture veiled.
  ASSERT_TRUE(v.Searching());
  EXPECT_NE(v.Text(ids::kStatus).find("前回の検索の結果"), std::string::npos) << v.Text(ids::kStatus);
  EXPECT_EQ(v.Text(ids::kResult), previous);
  EXPECT_TRUE(harness::WaitUntil(
      [&] { return !v.Searching() || DarkPixels(Grab(v.window), v.window, v.Control(ids::kResult)) == 0; },
      kPatience));
  if (v.Searching()) SaveScreenshot(v.window, "pixcheck-search-in-progress");
  int answered = 0;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(harness::WaitUntil(
      [&] {
        DWORD_PTR ignored = 0;
        EXPECT_TRUE(SendMessageTimeoutW(v.window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored));
        ++answered;
        return v.Text(ids::kResult) == "20,3100,2200,64,48,true" && !v.Searching();
      },
      // Three matchings of 12 million placements on a loaded machine.
      3 * kPatience))
      << v.Text(ids::kResult);
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  RecordProperty("search_seconds", std::to_string(seconds));
  std::printf("4000x3000 search with advice: %.1f s, the window answered %d times meanwhile\n", seconds, answered);
  EXPECT_FALSE(IsHungAppWindow(v.window));
  // The new outcome in black again.
  EXPECT_TRUE(harness::WaitUntil([&] { return DarkPixels(Grab(v.window), v.window, v.Control(ids::kResult)) > 3; },
                                 kPatience));
  v.Close();
}

}  // namespace

TEST_F(PixcheckAdvice, ALookAlikeOnRealScreensIsDoubtedAndWhereItDiffersIsOutlined) {
  // winecfg's 「追加(D)...」 button, searched on its Applications tab, where
  // only 「アプリケーションを追加(C)...」 ends in the same words
  // (tests/unit/viewer/real_screens/README.md).
  const std::string screens = std::string("Z:") + CWV_REAL_SCREENS + "/";
  const cv::Mat drives = cv::imread(screens + "winecfg-drives.png", cv::IMREAD_COLOR);
  const cv::Mat applications = cv::imread(screens + "winecfg-applications.png", cv::IMREAD_COLOR);
  ASSERT_FALSE(drives.empty() || applications.empty()) << screens;
  WriteImage(F("add.png"), drives(cv::Rect(39, 228, 96, 24)).clone());
  WriteImage(F("applications.png"), applications);
  Viewer v = StartViewer(Args("add.png", "applications.png", 1, 0));
  ASSERT_TRUE(v.window);
  ASSERT_TRUE(v.Settled(kPatience));
  // Found by Pixseek at this T, doubted by the window, and no T offered
  // that would still find it.
  ASSERT_NE(v.Text(ids::kResult).find(",true"), std::string::npos) << v.Text(ids::kResult);
  const std::string range = v.Text(ids::kRange);
  EXPECT_NE(range.find("はテンプレートに似ていますが、同じではありません"), std::string::npos) << range;
  EXPECT_NE(range.find("以上にするとここは見つからなくなります"), std::string::npos) << range;
  for (const std::string& text : {range, v.Text(ids::kWarning), v.Text(ids::kMethods)}) {
    EXPECT_EQ(text.find("にすると最良の位置だけが見つかります"), std::string::npos) << text;
    EXPECT_EQ(text.find("以下なら見つかります"), std::string::npos) << text;
    EXPECT_EQ(text.find("【おすすめ】"), std::string::npos) << text;
  }
  // The region where they differ is outlined in red on both pictures of
  // the comparison: red pixels in its left and in its right half.
  auto red_halves = [&] {
    const cv::Mat part = PartOf(Grab(v.window), v.window, v.Control(ids::kMatchView));
    if (part.empty()) return false;
    cv::Mat red;
    cv::inRange(part, cv::Scalar(0, 0, 230), cv::Scalar(0, 0, 230), red);
    const int half = part.cols / 2;
    return cv::countNonZero(red(cv::Rect(0, 0, half, part.rows))) > 8 &&
           cv::countNonZero(red(cv::Rect(half, 0, part.cols - half, part.rows))) > 8;
  };
  EXPECT_TRUE(harness::WaitUntil(red_halves, kPatience));
  SaveScreenshot(v.window, "pixcheck-look-alike");
  v.Close();
}

TEST_F(PixcheckAdvice, Method3ThatPicksAnotherPlacePointsToTheMethodThatFindsTheTemplate) {
  // A part of winecfg's 「適用(A)」 button, on the screen it was cut from:
  // methods 1 and 2 find it where it is, method 3 another control.
  const std::string screens = std::string("Z:") + CWV_REAL_SCREENS + "/";
  const cv::Mat applications = cv::imread(screens + "winecfg-applications.png", cv::IMREAD_COLOR);
  ASSERT_FALSE(applications.empty()) << screens;
  WriteImage(F("apply.png"), applications(cv::Rect(407, 441, 40, 20)).clone());
  WriteImage(F("applications.png"), applications);
  Viewer v = StartViewer(Args("apply.png", "applications.png", 3, 0));
  ASSERT_TRUE(v.window);
  ASSERT_TRUE(v.Settled(kPatience));
  const std::string range = v.Text(ids::kRange);
  EXPECT_EQ(range.rfind("方式 3 は別の場所", 0), 0u) << range;
  EXPECT_NE(range.find("はテンプレートを (407,441) に見つけています"), std::string::npos) << range;
  EXPECT_NE(range.find("に切り替えてください"), std::string::npos) << range;
  for (const std::string& text : {range, v.Text(ids::kMethods), v.Text(ids::kMethod3Note)})
    EXPECT_EQ(text.find("ないかもしれません"), std::string::npos) << text;
  SaveScreenshot(v.window, "pixcheck-method3-elsewhere");
  v.Close();
}
