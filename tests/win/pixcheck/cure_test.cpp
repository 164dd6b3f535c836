// Pixcheck from diagnosis to cure, driven as an author would: a rectangle
// dragged on a real screen becomes the template and is saved; a cut that the
// screen shows twice is grown as proposed and is then unique for Pixseek; a
// template cut at 96 DPI, searched in the same dialog at 144 DPI, is named
// as cut at another scaling, and the resized template that the viewer saves
// is found by Pixseek at the button.

#include <windows.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "base/utf.h"
#include "imagefinder/image_file.h"
#include "viewer/diagnosis.h"
#include "viewer/texts.h"
#include "tests/unit/test_support.h"
#include "tests/win/pixcheck/pixcheck_driver.h"

namespace {

using namespace pixcheck_test;
namespace texts = imagefinder::viewer::texts;

std::string RealScreen(const std::string& name) { return std::string("Z:") + CWV_REAL_SCREENS + "/" + name + ".png"; }

// The mouse moved to a screen point, as a person moves it.
void MoveTo(int x, int y, DWORD flags = 0) {
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dx = x * 65535 / (sw - 1);
  in.mi.dy = y * 65535 / (sh - 1);
  in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | flags;
  SendInput(1, &in, sizeof in);
  Sleep(40);
}

void Button(DWORD flag) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = flag;
  SendInput(1, &in, sizeof in);
  Sleep(60);
}

// A drag with the left button from one screen point to another.
void Drag(POINT from, POINT to) {
  MoveTo(from.x, from.y);
  Button(MOUSEEVENTF_LEFTDOWN);
  for (int i = 1; i <= 8; ++i) MoveTo(from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8);
  Button(MOUSEEVENTF_LEFTUP);
}

void PressWithShift(WORD vk) {
  INPUT in[4]{};
  for (auto& i : in) i.type = INPUT_KEYBOARD;
  in[0].ki.wVk = VK_SHIFT;
  in[1].ki.wVk = vk;
  in[2].ki.wVk = vk;
  in[2].ki.dwFlags = KEYEVENTF_KEYUP;
  in[3].ki.wVk = VK_SHIFT;
  in[3].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(4, in, sizeof(INPUT));
  Sleep(30);
}

// The cut as the viewer reports it: "切り出したテンプレート W×H（検索画像の (x,y) から）".
std::optional<cv::Rect> CutOf(const Viewer& v) {
  const std::string text = v.Text(ids::kCure);
  const std::string head = "切り出したテンプレート ";
  const size_t at = text.find(head);
  if (at == std::string::npos) return std::nullopt;
  cv::Rect r;
  if (std::sscanf(text.c_str() + at + head.size(), "%d×%d（検索画像の (%d,%d)", &r.width, &r.height, &r.x, &r.y) != 4)
    return std::nullopt;
  return r;
}

// Saves through the save dialog that the button opens, under path.
void SaveThroughDialog(const Viewer& v, int button, const std::string& path) {
  SaveAs(v, button, path);
  ASSERT_TRUE(harness::WaitUntil([&] { return v.Text(ids::kTemplatePath) == path; }, kPatience))
      << v.Text(ids::kTemplatePath);
}

cv::Mat Read(const std::string& path) {
  std::string bytes = testing_support::ReadFile(path);
  if (bytes.empty()) return {};
  return cv::imdecode(cv::Mat(1, static_cast<int>(bytes.size()), CV_8U, bytes.data()), cv::IMREAD_UNCHANGED);
}

// The screen point over an image pixel, as the viewer fits the image in
// its area (below the zoom row, left of the column, above the legend; at
// 96 DPI), at the scale that its readout tells. Close enough for a drag
// that the arrow keys then line up.
POINT OverPixel(const Viewer& v, cv::Size image, int x, int y) {
  RECT zoom, column, legend;
  GetWindowRect(v.Control(ids::kZoomIn), &zoom);
  GetWindowRect(v.Control(ids::kPlacementsLabel), &column);
  GetWindowRect(v.Control(ids::kLegend), &legend);
  const RECT area{zoom.left + 2, zoom.bottom + 6 + 2, column.left - 12 - 2, legend.top - 6};
  int percent = 100;
  std::sscanf(v.Text(ids::kZoom).c_str() + v.Text(ids::kZoom).find(' ') + 1, "%d", &percent);
  const double s = percent / 100.0;
  const double ox = area.left + (area.right - area.left - image.width * s) / 2;
  const double oy = area.top + (area.bottom - area.top - image.height * s) / 2;
  return POINT{static_cast<int>(ox + (x + 0.5) * s), static_cast<int>(oy + (y + 0.5) * s)};
}

class PixcheckCure : public ViewerTest {};

TEST_F(PixcheckCure, ADraggedRectangleBecomesTheTemplateAndIsSavedAsThosePixels) {
  const cv::Mat screen = imagefinder::LoadImageFile(RealScreen("wordpad-font-ja-96"));
  ASSERT_FALSE(screen.empty());
  WriteImage(F("screen.png"), screen);
  Viewer v = StartViewer("\"\" " + Quote(F("screen.png")));
  ASSERT_TRUE(v.window);
  ASSERT_TRUE(harness::WaitUntil([&] { return v.Text(ids::kRange).find("[範囲を切り出す]") != std::string::npos; },
                                 kPatience))
      << v.Text(ids::kRange);
  v.Click(ids::kCutMode);
  ASSERT_TRUE(harness::WaitUntil([&] { return v.Checked(ids::kCutMode); }, kPatience));
  // Over the OK button (409, 140, 88 × 23).
  Drag(OverPixel(v, screen.size(), 409, 140), OverPixel(v, screen.size(), 496, 162));
  ASSERT_TRUE(harness::WaitUntil([&] { return CutOf(v).has_value() && !v.Searching(); }, kPatience))
      << v.Text(ids::kCure);
  const cv::Rect cut = *CutOf(v);
  EXPECT_GT(cut.width, 20);
  EXPECT_GT(cut.height, 5);
  // Judged at once like a loaded one: a result line with its size.
  std::string size(1, ',');
  size += std::to_string(cut.width) + ',' + std::to_string(cut.height) + ',';
  EXPECT_NE(v.Text(ids::kResult).find(size), std::string::npos) << v.Text(ids::kResult);
  // The arrow keys nudge it by a pixel, shift and an arrow resize it.
  PressKey(VK_RIGHT);
  PressWithShift(VK_DOWN);
  const cv::Rect nudged(cut.x + 1, cut.y, cut.width, cut.height + 1);
  ASSERT_TRUE(harness::WaitUntil([&] { return CutOf(v) == nudged && !v.Searching(); }, kPatience))
      << v.Text(ids::kCure);
  SaveScreenshot(v.window, "pixcheck-cut");

  SaveThroughDialog(v, ids::kSaveTemplate, F("cut.bmp"));
  const cv::Mat saved = Read(F("cut.bmp"));
  ASSERT_EQ(saved.size(), nudged.size());
  ASSERT_EQ(saved.type(), screen.type());
  EXPECT_EQ(cv::norm(saved, screen(nudged), cv::NORM_INF), 0);
  // From now on the file is the template.
  EXPECT_TRUE(v.Shows(PixseekLine(Quote(F("cut.bmp")) + " " + Quote(F("screen.png")) + " 2 0")));
  v.Close();
}

TEST_F(PixcheckCure, ATwinIsGrownAsProposedAndThenIsUniqueForPixseek) {
  // A button shown twice, a label beside the first only.
  cv::Mat screen = Noise(200, 300, CV_8UC3, 200, 216, 31);
  const cv::Mat button = Noise(18, 30, CV_8UC3, 40, 220, 32);
  button.copyTo(screen(cv::Rect(40, 60, 30, 18)));
  button.copyTo(screen(cv::Rect(180, 60, 30, 18)));
  Noise(18, 12, CV_8UC3, 0, 120, 33).copyTo(screen(cv::Rect(24, 60, 12, 18)));
  WriteImage(F("twins.png"), screen);
  Viewer v = StartViewer("\"\" " + Quote(F("twins.png")) + " 1 0");
  ASSERT_TRUE(v.window);
  ASSERT_TRUE(harness::WaitUntil([&] { return v.Text(ids::kRange).find("[範囲を切り出す]") != std::string::npos; },
                                 kPatience));
  v.Click(ids::kCutMode);
  ASSERT_TRUE(harness::WaitUntil([&] { return v.Checked(ids::kCutMode); }, kPatience));
  // Dragged over the first button, and lined up with the arrow keys.
  const cv::Rect target(40, 60, 30, 18);
  Drag(OverPixel(v, screen.size(), target.x, target.y), OverPixel(v, screen.size(), target.br().x - 1, target.br().y - 1));
  ASSERT_TRUE(harness::WaitUntil([&] { return CutOf(v).has_value() && !v.Searching(); }, kPatience));
  for (int i = 0; i < 60 && CutOf(v) != target; ++i) {
    const cv::Rect c = *CutOf(v);
    if (c.width != target.width) PressWithShift(c.width < target.width ? VK_RIGHT : VK_LEFT);
    else if (c.height != target.height) PressWithShift(c.height < target.height ? VK_DOWN : VK_UP);
    else if (c.x != target.x) PressKey(c.x < target.x ? VK_RIGHT : VK_LEFT);
    else PressKey(c.y < target.y ? VK_DOWN : VK_UP);
    const cv::Rect before = c;
    harness::WaitUntil([&] { return CutOf(v) != before; }, kPatience);
  }
  ASSERT_EQ(CutOf(v), target) << v.Text(ids::kCure);
  ASSERT_TRUE(harness::WaitUntil(
      [&] { return !v.Searching() && v.Text(ids::kCure).find("提案：") != std::string::npos; }, kPatience))
      << v.Text(ids::kCure);
  ASSERT_TRUE(IsWindowVisible(v.Control(ids::kTakeProposal)));
  SaveScreenshot(v.window, "pixcheck-proposal");

  v.Click(ids::kTakeProposal);
  ASSERT_TRUE(harness::WaitUntil([&] { return CutOf(v) != target && !v.Searching(); }, kPatience));
  const cv::Rect grown = *CutOf(v);
  EXPECT_EQ(v.Text(ids::kCure).find("提案："), std::string::npos) << v.Text(ids::kCure);
  SaveThroughDialog(v, ids::kSaveTemplate, F("grown.png"));
  const cv::Mat saved = Read(F("grown.png"));
  ASSERT_EQ(saved.size(), grown.size());
  EXPECT_EQ(cv::norm(saved, screen(grown), cv::NORM_INF), 0);
  // Unique at its place over at least 10 T: Pixseek finds it there at the
  // lowest of them, and no other place scores as high.
  const std::optional<int64_t> width = imagefinder::viewer::UniqueWidthAt(screen, grown, 1);
  ASSERT_TRUE(width);
  EXPECT_GE(*width, imagefinder::viewer::kUniqueWidth);
  const int64_t from = 20 - *width + 1;
  const std::string line = PixseekLine(Quote(F("grown.png")) + " " + Quote(F("twins.png")) + " 1 " + std::to_string(from));
  EXPECT_EQ(line.substr(line.find(',') + 1), std::to_string(grown.x) + "," + std::to_string(grown.y) + "," +
                                                std::to_string(grown.width) + "," + std::to_string(grown.height) + ",true")
      << line;
  v.Close();
}

TEST_F(PixcheckCure, ATemplateCutAt96DpiIsNamedAt144AndItsResizedCopyIsFound) {
  const cv::Mat at96 = imagefinder::LoadImageFile(RealScreen("wordpad-font-ja-96"));
  const cv::Mat at144 = imagefinder::LoadImageFile(RealScreen("wordpad-font-ja-144"));
  ASSERT_FALSE(at96.empty() || at144.empty());
  WriteImage(F("ok96.png"), at96(cv::Rect(409, 140, 88, 23)).clone());
  WriteImage(F("dialog144.png"), at144);
  Viewer v = StartViewer(Args("ok96.png", "dialog144.png", 1));
  ASSERT_TRUE(v.window);
  // The verdict first, then the sweep's answer.
  ASSERT_TRUE(v.Settled()) << v.Text(ids::kRange);
  ASSERT_NE(v.Text(ids::kRange).find("別の表示スケール（拡大率）で切り出されたようです"), std::string::npos)
      << v.Text(ids::kRange);
  const std::string range = v.Text(ids::kRange);
  EXPECT_NE(range.find("約 150 %"), std::string::npos) << range;
  EXPECT_NE(range.find("(641,211)"), std::string::npos) << range;
  EXPECT_EQ(range.find("ないかもしれません"), std::string::npos) << range;
  ASSERT_TRUE(IsWindowVisible(v.Control(ids::kSaveScaled)));
  SaveScreenshot(v.window, "pixcheck-scaling");

  SaveThroughDialog(v, ids::kSaveScaled, F("ok150.bmp"));
  const std::string line = PixseekLine(Quote(F("ok150.bmp")) + " " + Quote(F("dialog144.png")) + " 1 0");
  int score = 0, x = 0, y = 0;
  ASSERT_EQ(std::sscanf(line.c_str(), "%d,%d,%d", &score, &x, &y), 3) << line;
  EXPECT_NEAR(x, 641, 3) << line;
  EXPECT_NEAR(y, 211, 3) << line;
  EXPECT_NE(line.find(",true"), std::string::npos) << line;
  // Searched at once, the resized template is judged here.
  EXPECT_TRUE(v.Shows(line));
  v.Close();
}

}  // namespace
