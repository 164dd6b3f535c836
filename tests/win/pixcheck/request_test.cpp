// What the match viewer shows answers what its fields say now: the
// previous outcome never stands as the current one, a failed load leaves
// nothing of that image, the zoom readout follows the window, T takes only
// a number, and the command it copies runs from any folder.

#include <gtest/gtest.h>

#include <algorithm>

#include "viewer/advice.h"
#include "viewer/input.h"
#include "viewer/words.h"
#include "pixcheck_driver.h"
#include "scenes.h"
#include "wizard/real_input.h"

using namespace pixcheck_test;
using testing_support::TempDir;

namespace {

using PixcheckRequests = ViewerTest;

}  // namespace

namespace {

// After a failed load nothing of that field's previous image is left: the
// template beside the match, or the search image.
TEST_F(PixcheckRequests, AFailedLoadClearsThatFieldsPicture) {
  WriteImage(F("button.png"), Noise(20, 30, CV_8UC3, 0, 256, 61));
  cv::Mat screen = Noise(120, 160, CV_8UC3, 0, 256, 62);
  WriteImage(F("screen.png"), screen);
  Viewer v = StartViewer(Args("button.png", "screen.png", 2));
  ASSERT_TRUE(v.window);
  ASSERT_TRUE(v.Settled());
  auto template_colours = [&] { return Colours(Grab(v.window), v.window, v.Control(ids::kMatchView)); };
  ASSERT_TRUE(harness::WaitUntil([&] { return template_colours() > 200; }, kPatience)) << template_colours();
  ASSERT_FALSE(v.Text(ids::kZoom).empty());

  v.SetText(ids::kTemplatePath, F("missing.png"));
  ASSERT_TRUE(v.Settled());
  EXPECT_NE(v.Text(ids::kRange).find(F("missing.png")), std::string::npos) << v.Text(ids::kRange);
  EXPECT_TRUE(harness::WaitUntil([&] { return template_colours() < 100; }, kPatience)) << template_colours();
  // The search image itself loaded: it stays.
  EXPECT_FALSE(v.Text(ids::kZoom).empty());

  v.SetText(ids::kTemplatePath, F("button.png"));
  v.SetText(ids::kImagePath, F("gone.png"));
  ASSERT_TRUE(v.Settled());
  EXPECT_NE(v.Text(ids::kRange).find(F("gone.png")), std::string::npos) << v.Text(ids::kRange);
  // No picture: no zoom to tell, and nothing matched beside the template.
  EXPECT_EQ(v.Text(ids::kZoom), "");
  v.Close();
}

// The readout tells the scale that the picture is drawn at, also after the
// window changes size (the fitting scale changes with it).
TEST_F(PixcheckRequests, TheZoomReadoutFollowsTheWindowsSize) {
  // A template cut from the picture: found at its place, so nothing else
  // (no search at other scalings) keeps the viewer busy.
  const cv::Mat wide = Noise(1500, 2400, CV_8UC3, 0, 256, 64);
  WriteImage(F("button.png"), wide(cv::Rect(700, 400, 30, 20)).clone());
  WriteImage(F("wide.png"), wide);
  Viewer v = StartViewer(Args("button.png", "wide.png", 2));
  ASSERT_TRUE(v.window);
  ASSERT_TRUE(v.Settled());
  const std::string normal = v.Text(ids::kZoom);
  ASSERT_EQ(normal.rfind("全体", 0), 0u) << normal;
  ShowWindow(v.window, SW_MAXIMIZE);
  // The readout of the maximised window's layout: a new fitting scale.
  std::string maximised;
  EXPECT_TRUE(harness::WaitUntil(
      [&] {
        maximised = v.Text(ids::kZoom);
        return maximised != normal && maximised.rfind("全体", 0) == 0;
      },
      kPatience))
      << normal << " / " << maximised;
  ShowWindow(v.window, SW_RESTORE);
  EXPECT_TRUE(harness::WaitUntil([&] { return v.Text(ids::kZoom) == normal; }, kPatience)) << v.Text(ids::kZoom);
  v.Close();
}

// T takes a whole number and nothing else: letters are not read as 0, the
// window says what it takes, and the shown outcome stays the previous one
// until T is a number again.
TEST_F(PixcheckRequests, TheThresholdBoxTakesOnlyAWholeNumber) {
  const TwoButtons scene;
  WriteImage(F("dialog.png"), scene.Screen);
  WriteImage(F("ok.png"), scene.Button);
  Viewer v = StartViewer(Args("ok.png", "dialog.png", 1, 3));
  ASSERT_TRUE(v.window);
  const std::string at3 = PixseekLine(Args("ok.png", "dialog.png", 1, 3));
  ASSERT_TRUE(v.Shows(at3)) << v.Text(ids::kResult);
  // Clicked as a person clicks it: once the viewer has settled and is in
  // front (a click that only brings the window forward gives no focus).
  ASSERT_TRUE(v.Settled());
  SetForegroundWindow(v.window);
  ASSERT_TRUE(harness::WaitUntil([&] { return GetForegroundWindow() == v.window; }, kPatience));
  live::ClickWindow(v.Control(ids::kThreshold));
  ASSERT_TRUE(harness::WaitUntil([&] { return FocusOf(v.window) == v.Control(ids::kThreshold); }, kPatience));
  // Typed over what the field holds: the end, then back over it.
  auto type_over = [&](const std::string& text) {
    PressKey(VK_END);
    for (size_t i = v.Text(ids::kThreshold).size(); i > 0; --i) PressKey(VK_BACK);
    TypeText(text);
  };
  type_over("x-12a");
  ASSERT_TRUE(harness::WaitUntil([&] { return v.Text(ids::kThreshold) == "x-12a"; }, kPatience))
      << v.Text(ids::kThreshold);
  EXPECT_TRUE(harness::WaitUntil([&] { return v.Text(ids::kStatus) == imagefinder::viewer::ThresholdTextHint(); },
                                 kPatience))
      << v.Text(ids::kStatus);
  // Still the outcome at T = 3, shown as the previous entry's; never T = 0's.
  EXPECT_EQ(v.Text(ids::kResult), at3);
  EXPECT_TRUE(harness::WaitUntil([&] { return DarkPixels(Grab(v.window), v.window, v.Control(ids::kResult)) == 0; },
                                 kPatience));

  type_over("-7");
  const std::string at_minus7 = PixseekLine(Args("ok.png", "dialog.png", 1, -7));
  EXPECT_TRUE(v.Shows(at_minus7)) << v.Text(ids::kResult);
  v.Close();
}

// The command on the clipboard names Pixseek by its full path: run by cmd
// from another folder it starts Pixseek, which publishes the line the
// viewer shows.
TEST_F(PixcheckRequests, TheCopiedCommandRunsFromAnyFolder) {
  const TwoButtons scene;
  WriteImage(F("dialog.png"), scene.Screen);
  WriteImage(F("ok.png"), scene.Button);
  Viewer v = StartViewer(Args("ok.png", "dialog.png", 2, 4));
  ASSERT_TRUE(v.window);
  ASSERT_TRUE(v.Settled());
  const std::string shown = v.Text(ids::kResult);
  v.Click(ids::kCopy);
  ASSERT_TRUE(harness::WaitUntil([&] { return v.Text(ids::kStatus).rfind("コマンドをコピーしました：", 0) == 0; },
                                 kPatience))
      << v.Text(ids::kStatus);
  const std::string command = ClipboardText();
  ASSERT_EQ(command.rfind(Quote(PixseekBeside(v)), 0), 0u) << command;

  // Pixseek windows already there (of other tests) are not this run's.
  const std::vector<HWND> before = harness::TopWindows("TfrmImgSearchCWP");
  harness::Process cmd = harness::Start("C:\\windows\\system32\\cmd.exe", "/s /c \"" + command + "\"", dir_.Folder());
  ASSERT_TRUE(cmd.Handle());
  std::string line;
  EXPECT_TRUE(harness::WaitUntil(
      [&] {
        for (HWND w : harness::TopWindows("TfrmImgSearchCWP")) {
          if (std::find(before.begin(), before.end(), w) != before.end()) continue;
          line = harness::CaptionOf(w);
          if (!line.empty() && line != "frmImgSearchCPW") return true;
        }
        return false;
      },
      kPatience));
  EXPECT_EQ(line, shown);
  // cmd found the program (9009 would say it did not).
  const std::optional<DWORD> code = cmd.Wait(kPatience);
  ASSERT_TRUE(code);
  EXPECT_NE(*code, 9009u);
  v.Close();
}

}  // namespace

namespace {

// A pair that cannot be matched names both files with their sizes, and says
// which one is grey when one is grey and the other colour.
TEST_F(PixcheckRequests, ABadPairNamesBothFiles) {
  WriteImage(F("colour.png"), Noise(120, 160, CV_8UC3, 0, 256, 71));
  WriteImage(F("big.png"), Noise(130, 170, CV_8UC3, 0, 256, 72));
  cv::Mat grey;
  cv::cvtColor(Noise(20, 30, CV_8UC3, 0, 256, 73), grey, cv::COLOR_BGR2GRAY);
  WriteImage(F("grey.png"), grey);
  const struct {
    const char* templ;
    const char* image;
    std::vector<std::string> words;
  } cases[] = {
      {"big.png", "colour.png", {"170×130", "160×120", "大きい"}},
      {"grey.png", "colour.png", {"30×20", "160×120", "テンプレート画像はグレー"}},
  };
  Viewer v = StartViewer(Args("big.png", "colour.png", 2));
  ASSERT_TRUE(v.window);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.templ);
    v.SetText(ids::kTemplatePath, F(c.templ));
    v.SetText(ids::kImagePath, F(c.image));
    ASSERT_TRUE(v.Settled());
    const std::string range = v.Text(ids::kRange);
    EXPECT_EQ(v.Text(ids::kResult), "-1,0,0,0,0,false");
    for (const std::string& w : {"「" + F(c.templ) + "」", "「" + F(c.image) + "」"})
      EXPECT_NE(range.find(w), std::string::npos) << range << " does not name " << w;
    for (const std::string& w : c.words) EXPECT_NE(range.find(w), std::string::npos) << range << " lacks " << w;
  }
  SaveScreenshot(v.window, "pixcheck-bad-pair");
  v.Close();
}

}  // namespace

namespace {

// A template that is not on the screen, a Help button where only buttons of
// the same frame with other labels stand: its best placement is doubted as
// a look-alike, no T is offered that would make it found, and the template
// stands beside what was matched. A dialog's OK button in the same dialog: the
// method table recommends a method and says why.
TEST_F(PixcheckRequests, AnAbsentTemplateIsDoubtedAndTheTableRecommendsAMethod) {
  const TwoButtons scene;
  WriteImage(F("dialog.png"), scene.Screen);
  cv::Mat help(320, 420, CV_8UC3, cv::Scalar(236, 233, 216));
  DrawButton(help, {20, 20}, "Help");
  WriteImage(F("help.png"), help(cv::Rect(18, 18, 76, 32)).clone());
  Viewer v = StartViewer(Args("help.png", "dialog.png", 2));
  ASSERT_TRUE(v.window);
  ASSERT_TRUE(v.Settled());
  const std::string range = v.Text(ids::kRange);
  EXPECT_EQ(range.rfind("最良の位置 (", 0), 0u) << range;
  EXPECT_NE(range.find("はテンプレートに似ていますが、同じではありません"), std::string::npos) << range;
  EXPECT_EQ(range.find("だけが見つかります"), std::string::npos) << range;
  EXPECT_EQ(v.Text(ids::kWarning), "");
  SaveScreenshot(v.window, "pixcheck-absent-template");

  const LargeScreen unique;
  WriteImage(F("large.bmp"), unique.Screen);
  WriteImage(F("patch.png"), unique.Patch);
  v.SetText(ids::kTemplatePath, F("patch.png"));
  v.SetText(ids::kImagePath, F("large.bmp"));
  ASSERT_TRUE(v.Shows("20,700,500,90,60,true")) << v.Text(ids::kResult);
  const std::string methods = v.Text(ids::kMethods);
  EXPECT_NE(methods.find("【おすすめ】"), std::string::npos) << methods;
  SaveScreenshot(v.window, "pixcheck-method-table");
  v.Close();
}

}  // namespace
