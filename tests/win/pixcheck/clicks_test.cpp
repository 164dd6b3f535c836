// A real mouse click (SendInput) at the centre of every button of
// Pixcheck.exe does that button's job, at the minimum and at the default
// size, and maximised, where every button shows its face before the mouse
// passes over it: nothing lies over a button's middle.

#include <gtest/gtest.h>

#include <functional>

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

// A click whose effect, once there, a second click keeps (a radio button,
// the zoom to its end, the copy), clicked again while the effect has not
// come: under Wine a click is now and then lost before it reaches the
// window (seen under load), and a person would click again. All within the
// one patience.
bool ClickUntil(const Viewer& v, int id, const std::function<bool()>& done) {
  constexpr int kAttempts = 6;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    RealClick(v, id);
    if (harness::WaitUntil(done, kPatience / kAttempts)) return true;
  }
  return false;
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
      EXPECT_TRUE(ClickUntil(v, id, [&] { return v.Checked(id); })) << id;
    }
    RealClick(v, ids::kHeatMap);
    EXPECT_TRUE(harness::WaitUntil([&] { return v.Checked(ids::kHeatMap); }, kPatience));
    RealClick(v, ids::kHeatMap);
    EXPECT_TRUE(harness::WaitUntil([&] { return !v.Checked(ids::kHeatMap); }, kPatience));
    ASSERT_TRUE(v.Settled(kPatience));

    // The zoom, told by its readout: one step in from the whole picture and
    // one out again, which a repeated click keeps (zoomed; out to the whole).
    auto zoom_starts = [&](const std::string& head) {
      return [&v, head] { return v.Text(ids::kZoom).rfind(head, 0) == 0; };
    };
    EXPECT_TRUE(ClickUntil(v, ids::kZoomIn, zoom_starts("倍率"))) << v.Text(ids::kZoom);
    EXPECT_TRUE(ClickUntil(v, ids::kZoomOut, zoom_starts("全体"))) << v.Text(ids::kZoom);
    ASSERT_TRUE(ClickUntil(v, ids::kZoomIn, zoom_starts("倍率"))) << v.Text(ids::kZoom);
    EXPECT_TRUE(ClickUntil(v, ids::kZoomFit, zoom_starts("全体"))) << v.Text(ids::kZoom);

    const std::string command = imagefinder::viewer::PixseekCommand(PixseekBeside(v), templ, image, 2, 0);
    EXPECT_TRUE(ClickUntil(v, ids::kCopy, [&] {
      return v.Text(ids::kStatus) == "コマンドをコピーしました：" + command;
    })) << v.Text(ids::kStatus);
    EXPECT_EQ(ClipboardText(), command);

    EXPECT_TRUE(OpensDialog(v, ids::kTemplateBrowse));
    EXPECT_TRUE(OpensDialog(v, ids::kImageBrowse));

    // The capture hides the window and brings it back; then it can be saved.
    RealClick(v, ids::kCapture);
    EXPECT_TRUE(harness::WaitUntil(
        [&] { return v.Text(ids::kStatus).find("秒後に画面を取り込みます") != std::string::npos; }, kPatience));
    ASSERT_TRUE(harness::WaitUntil([&] { return IsWindowEnabled(v.Control(ids::kSave)) != FALSE; }, kPatience));
    ASSERT_TRUE(harness::WaitUntil([&] { return IsWindowVisible(v.window) != FALSE; }, kPatience));
    EXPECT_TRUE(OpensDialog(v, ids::kSave));
    v.Close();
  }
  RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
}

}  // namespace
