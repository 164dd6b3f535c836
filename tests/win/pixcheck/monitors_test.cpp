// The viewer on two monitors, as with_two_monitors.sh lays them out: the
// primary 1280 × 1024 at (0, 0) and a second one of 1024 × 768 left of it,
// at negative x. What the system reports of them, where a frame stored on
// the second one opens, and what a capture of the second one holds,
// compared with the X server's own picture of its screen.

#include <windows.h>

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <sstream>

#include "base/win32/dpi.h"
#include "viewer/win32/pixcheck_services.h"
#include "viewer/win32/uniPixcheck.h"
#include "pixcheck_driver.h"

using namespace pixcheck_test;
using imagefinder::win32::TfrmPixcheck;

namespace {

const wchar_t kSettingsKey[] = L"Software\\Velmora\\Cwvpack\\Pixcheck";
const base::ScreenRect kPrimary{0, 0, 1280, 1024};
const base::ScreenRect kSecond{-1024, 0, 0, 768};

std::string Text(const base::ScreenRect& r) {
  std::ostringstream text;
  text << '(' << r.Left << ',' << r.Top << ")-(" << r.Right << ',' << r.Bottom << ')';
  return text.str();
}
std::string Text(const RECT& r) { return Text(base::ScreenRect{r.left, r.top, r.right, r.bottom}); }

bool Inside(const RECT& r, const base::ScreenRect& area) {
  return r.left >= area.Left && r.top >= area.Top && r.right <= area.Right && r.bottom <= area.Bottom;
}

void StoreFrame(const RECT& r) {
  RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  for (const auto& [name, value] : {std::pair{L"Left", r.left}, {L"Top", r.top}, {L"Width", r.right - r.left},
                                    {L"Height", r.bottom - r.top}}) {
    const std::wstring text = std::to_wstring(value);
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  }
  RegCloseKey(key);
}

class TwoMonitors : public ::testing::Test {
 protected:
  void SetUp() override {
    monitors_ = ::win32::Monitors();
    if (monitors_.size() != 2) GTEST_SKIP() << "run through with_two_monitors.sh, which gives the system two monitors";
  }
  void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey); }
  std::vector<::win32::Monitor> monitors_;
};

// Both monitors with their rectangles, the primary one at (0, 0) and first,
// the second one left of it; nothing takes a part of either for a taskbar.
TEST_F(TwoMonitors, TheSystemReportsBoth) {
  EXPECT_TRUE(monitors_[0].Primary);
  EXPECT_FALSE(monitors_[1].Primary);
  EXPECT_EQ(Text(monitors_[0].Bounds), Text(kPrimary));
  EXPECT_EQ(Text(monitors_[1].Bounds), Text(kSecond));
  EXPECT_EQ(Text(monitors_[1].Work), Text(kSecond));
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
  EXPECT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), -1024);
  EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 2304);
  EXPECT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), 1024);
  // The primary display's metrics are the primary display's alone.
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
  MONITORINFOEXW info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetMonitorInfoW(monitors_[1].Handle, &info));
  EXPECT_EQ(MonitorFromPoint(POINT{-10, 10}, MONITOR_DEFAULTTONULL), monitors_[1].Handle);
}

// A frame stored on the second monitor opens where it was; one larger than
// that monitor is cut to it there, not moved to the primary one.
TEST_F(TwoMonitors, AFrameStoredOnTheSecondMonitorOpensThere) {
  struct Case {
    const char* what;
    RECT stored;
    RECT opened;
  };
  const Case cases[] = {
      {"wholly on it", {-1000, 20, -100, 720}, {-1000, 20, -100, 720}},
      {"at its top left corner", {-1024, 0, -124, 700}, {-1024, 0, -124, 700}},
      // Partly below it, where no monitor is: moved up into it.
      {"taller than it", {-1000, 10, 0, 1210}, {-1000, 0, 0, 768}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StoreFrame(c.stored);
    TfrmPixcheck form(GetModuleHandleW(nullptr));
    form.Create({});
    RECT r{};
    GetWindowRect(form.Handle(), &r);
    EXPECT_EQ(Text(r), Text(c.opened));
    EXPECT_EQ(MonitorFromWindow(form.Handle(), MONITOR_DEFAULTTONULL), monitors_[1].Handle);
  }
}

// Frames stored across both monitors, more of each on the second one, are
// cut to the monitor that shows most of them, as the system itself judges
// a window's monitor (MonitorFromRect).
TEST_F(TwoMonitors, AFrameAcrossBothIsCutToTheMonitorThatShowsMostOfIt) {
  for (const RECT stored : {RECT{-1000, 10, 600, 1210}, RECT{-1024, 0, 576, 1200}}) {
    SCOPED_TRACE(Text(stored));
    StoreFrame(stored);
    ASSERT_EQ(MonitorFromRect(&stored, MONITOR_DEFAULTTONULL), monitors_[1].Handle);
    TfrmPixcheck form(GetModuleHandleW(nullptr));
    form.Create({});
    RECT r{};
    GetWindowRect(form.Handle(), &r);
    EXPECT_TRUE(Inside(r, kSecond)) << Text(r);
  }
}

// The real program started at `dpi` with its frame stored on the second
// monitor: its window shows there, wholly inside that monitor, at the
// stored top left corner.
void ExpectShownOnTheSecondMonitor(DWORD dpi, HMONITOR second) {
  const harness::ScopedLogPixels scaling(dpi);
  const RECT stored{-980, 30, -80, 730};
  StoreFrame(stored);
  Viewer viewer = StartViewer("");
  ASSERT_TRUE(viewer.window);
  RECT r{};
  EXPECT_TRUE(harness::WaitUntil(
      [&] {
        GetWindowRect(viewer.window, &r);
        return MonitorFromWindow(viewer.window, MONITOR_DEFAULTTONULL) == second && Inside(r, kSecond);
      },
      kPatience))
      << Text(r);
  EXPECT_EQ(r.left, stored.left);
  EXPECT_EQ(r.top, stored.top);
  if (dpi == 96) {
    EXPECT_EQ(Text(r), Text(stored));
  }
  SaveScreenshot(viewer.window, "pixcheck-second-monitor-dpi" + std::to_string(dpi));
  viewer.Close();
}

TEST_F(TwoMonitors, TheProgramShowsOnTheSecondMonitor) { ExpectShownOnTheSecondMonitor(96, monitors_[1].Handle); }

// At 144 DPI the window's least size is larger than the second monitor.
//
// Known to fail: this monitor at 144 DPI is a screen of 683 x 512 at 100 %,
// narrower than the least size the window's layout can give way to (a
// client of 760 x 430 at 96 DPI, 1140 x 645 at 144, WM_GETMINMAXINFO), so
// the cut to the monitor cannot hold there. The screens users have
// (1366 x 768 at 150 % and larger) fit; run it with
// --gtest_also_run_disabled_tests.
TEST_F(TwoMonitors, DISABLED_TheProgramShowsOnTheSecondMonitorAt144Dpi) {
  ExpectShownOnTheSecondMonitor(144, monitors_[1].Handle);
}

// A capture of the second monitor is that monitor's rectangle of the
// screen, the same pixels as the X server's picture shows there. The X
// picture's origin is the top left corner of the whole desktop.
TEST_F(TwoMonitors, ACaptureOfTheSecondMonitorEqualsItsPixels) {
  wchar_t shot[MAX_PATH * 4] = {};
  ASSERT_TRUE(GetEnvironmentVariableW(L"CWV_PIXCHECK_XSHOT", shot, MAX_PATH * 4))
      << "run through with_x_screenshots.sh, which names the X screen's picture";
  // Something on the second monitor worth comparing: the viewer's window.
  StoreFrame(RECT{-1000, 20, -100, 720});
  TfrmPixcheck form(GetModuleHandleW(nullptr));
  form.Create({});
  form.Show(SW_SHOWNORMAL);
  ASSERT_TRUE(harness::WaitUntil(
      [&] {
        harness::Pump();
        return Painted(GetDlgItem(form.Handle(), ids::kCapture)) && Painted(GetDlgItem(form.Handle(), ids::kRange));
      },
      kPatience));
  // From here on no message is handled, so that nothing on the screen
  // changes until the X server has its picture.
  const base::ScreenRect b = monitors_[1].Bounds;
  const cv::Mat capture = imagefinder::win32::CaptureScreen(RECT{b.Left, b.Top, b.Right, b.Bottom});
  ASSERT_EQ(capture.cols, b.Width());
  ASSERT_EQ(capture.rows, b.Height());
  const cv::Mat x_screen = XScreenPicture(shot);
  ASSERT_FALSE(x_screen.empty()) << "no picture of the X screen came";
  const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  ASSERT_EQ(x_screen.cols, GetSystemMetrics(SM_CXVIRTUALSCREEN));
  ASSERT_EQ(x_screen.rows, GetSystemMetrics(SM_CYVIRTUALSCREEN));
  const cv::Mat there = x_screen(cv::Rect(b.Left - left, b.Top - top, b.Width(), b.Height()));
  cv::Mat differ;
  cv::absdiff(capture, there, differ);
  cv::cvtColor(differ, differ, cv::COLOR_BGR2GRAY);
  POINT cursor{};
  GetCursorPos(&cursor);
  differ(cv::Rect(cursor.x - b.Left - 40, cursor.y - b.Top - 40, 80, 80) & cv::Rect(0, 0, differ.cols, differ.rows))
      .setTo(0);
  EXPECT_EQ(cv::countNonZero(differ), 0) << "pixels that differ from the X server's";
  // Not the primary monitor's pixels by mistake: the window is in it.
  cv::Mat gray;
  cv::cvtColor(capture, gray, cv::COLOR_BGR2GRAY);
  EXPECT_GT(cv::countNonZero(gray), b.Width() * b.Height() / 4) << "the capture holds no window";
  CreateDirectoryW(base::Widen(kDist + "../screenshots").c_str(), nullptr);
  WriteImage(kDist + "../screenshots/pixcheck-capture-second-monitor.png", capture);
  WriteImage(kDist + "../screenshots/two-monitors-x-screen.png", x_screen);
  DestroyWindow(form.Handle());
  harness::Pump();
}

}  // namespace
