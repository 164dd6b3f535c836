// A real mouse click (SendInput) at the centre of every button of
// Pixcheck.exe does that button's job, at the minimum and at the default
// size, and maximised, where every button shows its face before the mouse
// passes over it: nothing lies over a button's middle.

#include <gtest/gtest.h>

#include "viewer/advice.h"
#include "viewer/input.h"
#include "viewer/words.h"
#include "pixcheck_driver.h"
#include "scenes.h"
#include "wizard/real_input.h"

using namespace pixcheck_test;
using testing_support::TempDir;

namespace {

const wchar_t kSettingsKey[] = L"Software\\Velmora\\Cwvpack\\Pixcheck";

// Clicks a control's centre once the window is in front.
void RealClick(const Viewer& v, int id) {
  v.Settled();
  SetForegroundWindow(v.window);
  harness::WaitUntil([&] { return GetForegroundWindow() == v.window; }, kPatience);
  live::ClickWindow(v.Control(id));
}

// A dialog of the viewer opens on the click; it is cancelled.
bool OpensDialog(const Viewer& v, int id) {
  RealClick(v, id);
  HWND dialog = harness::WaitForWindow("#32770", v.process.Pid(), kPatience);
  if (!dialog) return false;
  harness::WaitUntil([&] { return IsWindowVisible(dialog) != FALSE; }, kPatience);
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  return harness::WaitUntil([&] { return !IsWindow(dialog); }, kPatience);
}

TEST(PixcheckClicks, EveryButtonDoesItsJobWhenClickedInItsMiddle) {
  RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
  TempDir dir;
  const TwoButtons scene;
  WriteImage(dir.File("dialog.png"), scene.Screen);
  WriteImage(dir.File("ok.png"), scene.Button);
  const std::string templ = dir.File("ok.png"), image = dir.File("dialog.png");
  for (const char* size : {"minimum", "default", "maximised"}) {
    SCOPED_TRACE(size);
    Viewer v = StartViewer(Quote(templ) + " " + Quote(image) + " 1 0");
    ASSERT_TRUE(v.window);
    ASSERT_TRUE(v.Settled(kPatience));
    if (size == std::string("minimum")) {
      SetWindowPos(v.window, nullptr, 0, 0, 100, 100, SWP_NOZORDER | SWP_NOMOVE);
      SaveScreenshot(v.window, "pixcheck-minimum");
    }
    if (size == std::string("maximised")) {
      SetCursorPos(0, GetSystemMetrics(SM_CYSCREEN) - 1);
      ShowWindow(v.window, SW_MAXIMIZE);
      ASSERT_TRUE(harness::WaitUntil([&] { return IsZoomed(v.window) != FALSE; }, kPatience));
      for (int id : {ids::kTemplateBrowse, ids::kImageBrowse, ids::kCapture, ids::kSave, ids::kCopy}) {
        EXPECT_TRUE(harness::WaitUntil([&] { return Painted(v.Control(id)); }, kPatience)) << id << " is blank";
      }
    }

    for (int id : {ids::kRad3, ids::kRad1, ids::kRad2}) {
      RealClick(v, id);
      EXPECT_TRUE(harness::WaitUntil([&] { return v.Checked(id); }, kPatience)) << id;
    }
    RealClick(v, ids::kHeatMap);
    EXPECT_TRUE(harness::WaitUntil([&] { return v.Checked(ids::kHeatMap); }, kPatience));
    RealClick(v, ids::kHeatMap);
    EXPECT_TRUE(harness::WaitUntil([&] { return !v.Checked(ids::kHeatMap); }, kPatience));
    ASSERT_TRUE(v.Settled(kPatience));

    // The zoom, told by its readout.
    auto zoom_starts = [&](const std::string& head) {
      return harness::WaitUntil([&] { return v.Text(ids::kZoom).rfind(head, 0) == 0; }, kPatience);
    };
    RealClick(v, ids::kZoomIn);
    EXPECT_TRUE(zoom_starts("倍率")) << v.Text(ids::kZoom);
    RealClick(v, ids::kZoomOut);
    EXPECT_TRUE(zoom_starts("全体")) << v.Text(ids::kZoom);
    RealClick(v, ids::kZoomIn);
    ASSERT_TRUE(zoom_starts("倍率"));
    RealClick(v, ids::kZoomFit);
    EXPECT_TRUE(zoom_starts("全体")) << v.Text(ids::kZoom);

    RealClick(v, ids::kCopy);
    const std::string command = imagefinder::viewer::PixseekCommand(PixseekBeside(v), templ, image, 2, 0);
    EXPECT_TRUE(harness::WaitUntil([&] { return v.Text(ids::kStatus) == "コマンドをコピーしました：" + command; }, kPatience))
        << v.Text(ids::kStatus);
    EXPECT_EQ(ClipboardText(), command);

    EXPECT_TRUE(OpensDialog(v, ids::kTemplateBrowse));
    EXPECT_TRUE(OpensDialog(v, ids::kImageBrowse));

    // The capture hides the window and brings it back; then it can be saved.
    RealClick(v, ids::kCapture);
    EXPECT_TRUE(harness::WaitUntil([&] { return v.Text(ids::kStatus).find("秒後に画面を取り込みます") != std::string::npos; },
                                   kPatience));
    ASSERT_TRUE(harness::WaitUntil([&] { return IsWindowEnabled(v.Control(ids::kSave)) != FALSE; }, kPatience));
    ASSERT_TRUE(harness::WaitUntil([&] { return IsWindowVisible(v.window) != FALSE; }, kPatience));
    EXPECT_TRUE(OpensDialog(v, ids::kSave));
    v.Close();
  }
  RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
}

}  // namespace
