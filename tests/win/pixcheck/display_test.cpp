// What the programs tell the system about display scaling, and what the
// viewer's screen capture holds: the programs declare per-monitor
// awareness, and at 144 DPI the capture is the display's device pixels,
// compared with the X server's own picture of its screen.

#include <windows.h>

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "base/win32/dpi.h"
#include "viewer/win32/pixcheck_services.h"
#include "viewer/win32/uniPixcheck.h"
#include "pixcheck_driver.h"

using namespace pixcheck_test;

namespace {

// The awareness of a window as the system reports it, named as
// ::win32::ThreadDpiAwarenessName names it; "unknown" where the system has
// no such question (before Windows 10).
std::string AwarenessOf(HWND window) {
  using GetWindowContextFn = DPI_AWARENESS_CONTEXT(WINAPI*)(HWND);
  using AwarenessFn = DPI_AWARENESS(WINAPI*)(DPI_AWARENESS_CONTEXT);
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  auto get = reinterpret_cast<GetWindowContextFn>(
      reinterpret_cast<void*>(GetProcAddress(user32, "GetWindowDpiAwarenessContext")));
  auto awareness =
      reinterpret_cast<AwarenessFn>(reinterpret_cast<void*>(GetProcAddress(user32, "GetAwarenessFromDpiAwarenessContext")));
  if (!get || !awareness) return "unknown";
  switch (awareness(get(window))) {
    case DPI_AWARENESS_UNAWARE: return "unaware";
    case DPI_AWARENESS_SYSTEM_AWARE: return "system";
    case DPI_AWARENESS_PER_MONITOR_AWARE: return "per-monitor";
    default: return "invalid";
  }
}

// A setting of the program's manifest as the system reads it for the
// program (an activation context made from the file's manifest resource).
std::string ManifestSetting(const std::string& exe, const wchar_t* schema, const wchar_t* name) {
  using QueryFn = BOOL(WINAPI*)(DWORD, HANDLE, PCWSTR, PCWSTR, PWSTR, SIZE_T, SIZE_T*);
  auto query = reinterpret_cast<QueryFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "QueryActCtxSettingsW")));
  if (!query) return "(not asked)";
  const std::wstring source = base::Widen(exe);
  ACTCTXW request{};
  request.cbSize = sizeof request;
  request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  request.lpSource = source.c_str();
  request.lpResourceName = MAKEINTRESOURCEW(1);
  HANDLE context = CreateActCtxW(&request);
  if (context == INVALID_HANDLE_VALUE) return "(no manifest)";
  wchar_t value[64] = {};
  SIZE_T written = 0;
  const bool found = query(0, context, schema, name, value, 64, &written) != FALSE;
  ReleaseActCtx(context);
  return found ? base::Narrow(value) : "(none)";
}

// Both programs declare per-monitor v2 awareness, per-monitor (v1) for the
// systems that know no v2, and the system-aware declaration that Windows 7
// and 8 read instead; and the system, asked
// about their windows, says they are per-monitor aware. (Wine says so of
// every program, declared or not: there only the declarations tell.)
TEST(DpiAwareness, BothProgramsDeclarePerMonitorAwareness) {
  for (const std::string& exe : {kPixcheck, kPixseek}) {
    SCOPED_TRACE(exe);
    EXPECT_EQ(ManifestSetting(exe, L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness"),
              "PerMonitorV2, PerMonitor");
    EXPECT_EQ(ManifestSetting(exe, L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware"), "true/pm");
  }
  const testing_support::TempDir dir;
  const Viewer viewer = StartViewer("");
  ASSERT_TRUE(viewer.window);
  harness::Process seek = harness::Start(kPixseek, Quote(dir.File("none.png")) + " " + Quote(dir.File("none.png")) + " 1 0");
  HWND seek_window = harness::WaitForWindow("TfrmImgSearchCWP", seek.Pid(), kPatience);
  ASSERT_TRUE(seek_window);
  if (AwarenessOf(viewer.window) == "unknown") GTEST_SKIP() << "this system does not report awareness";
  EXPECT_EQ(AwarenessOf(viewer.window), "per-monitor");
  EXPECT_EQ(AwarenessOf(seek_window), "per-monitor");
}

// In a copy of this program started at 144 DPI (below): the capture of the
// primary display is its whole rectangle in device pixels, and the same
// pixels as the X server's picture of its screen. Neither side draws the
// mouse pointer; its square is left out all the same.
TEST(PixcheckCapture, InACopy) {
  if (!GetEnvironmentVariableW(L"CWV_PIXCHECK_CAPTURE_COPY", nullptr, 0)) GTEST_SKIP() << "started by the test below";
  wchar_t shot[MAX_PATH * 4] = {};
  ASSERT_TRUE(GetEnvironmentVariableW(L"CWV_PIXCHECK_XSHOT", shot, MAX_PATH * 4));
  ASSERT_EQ(::win32::SystemDpi(), 144u);
  // Something on the screen worth comparing: the viewer's window.
  imagefinder::win32::TfrmPixcheck form(GetModuleHandleW(nullptr));
  form.Create({});
  form.Show(SW_SHOWNORMAL);
  ASSERT_EQ(form.Dpi(), 144u);
  ASSERT_TRUE(harness::WaitUntil(
      [&] {
        harness::Pump();
        return Painted(GetDlgItem(form.Handle(), ids::kCapture)) && Painted(GetDlgItem(form.Handle(), ids::kRange));
      },
      kPatience));
  // From here on no message is handled, so that nothing on the screen
  // changes (not even the caret) until the X server has its picture.
  const std::vector<::win32::Monitor> monitors = ::win32::Monitors();
  ASSERT_EQ(monitors.size(), 1u);
  const base::ScreenRect b = monitors.front().Bounds;
  EXPECT_TRUE(monitors.front().Primary);
  // The system's name for the display carries the number the capture's
  // menu gives it.
  EXPECT_GT(imagefinder::viewer::DisplayNumber(monitors.front().DeviceName), 0) << monitors.front().DeviceName;
  const cv::Mat capture = imagefinder::win32::CaptureScreen(RECT{b.Left, b.Top, b.Right, b.Bottom});
  ASSERT_EQ(capture.cols, b.Width());
  ASSERT_EQ(capture.rows, b.Height());
  const cv::Mat x_screen = XScreenPicture(shot);
  ASSERT_FALSE(x_screen.empty()) << "no picture of the X screen came";
  ASSERT_EQ(x_screen.cols, capture.cols);
  ASSERT_EQ(x_screen.rows, capture.rows);
  cv::Mat differ;
  cv::absdiff(capture, x_screen, differ);
  cv::cvtColor(differ, differ, cv::COLOR_BGR2GRAY);
  POINT cursor{};
  GetCursorPos(&cursor);
  differ(cv::Rect(cursor.x - 40, cursor.y - 40, 80, 80) & cv::Rect(0, 0, differ.cols, differ.rows)).setTo(0);
  EXPECT_EQ(cv::countNonZero(differ), 0) << "pixels that differ from the X server's";
  // A picture for people to look at, as the test saw the screen.
  CreateDirectoryW(base::Widen(kDist + "../screenshots").c_str(), nullptr);
  WriteImage(kDist + "../screenshots/pixcheck-capture-dpi144.png", capture);
  DestroyWindow(form.Handle());
  harness::Pump();
}

TEST(PixcheckCapture, EqualsTheXScreenAt144Dpi) {
  if (GetEnvironmentVariableW(L"CWV_PIXCHECK_CAPTURE_COPY", nullptr, 0)) GTEST_SKIP() << "inside the copy";
  ASSERT_TRUE(GetEnvironmentVariableW(L"CWV_PIXCHECK_XSHOT", nullptr, 0))
      << "run through with_x_screenshots.sh, which names the X screen's picture";
  wchar_t self[MAX_PATH * 4];
  GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
  {
    const harness::ForACopyOfThisProgram copies;
    const harness::ScopedLogPixels scaling(144);
    SetEnvironmentVariableW(L"CWV_PIXCHECK_CAPTURE_COPY", L"1");
    harness::Process copy = harness::Start(base::Narrow(self), "--gtest_filter=PixcheckCapture.InACopy");
    SetEnvironmentVariableW(L"CWV_PIXCHECK_CAPTURE_COPY", nullptr);
    ASSERT_TRUE(copy.Handle());
    EXPECT_EQ(copy.Wait(2 * kPatience), std::optional<DWORD>(0)) << "the copy's failures are printed above";
  }
}

}  // namespace
