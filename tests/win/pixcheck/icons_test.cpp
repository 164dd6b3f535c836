// The viewer's pictures at each scaling: after a change of DPI the caption's
// and the taskbar's icons are the program icon's images of the sizes the
// system uses at that DPI, and the browse buttons show the folder drawn for
// that size, not the 16 px one enlarged. The window runs inside this test.

#include <windows.h>

#include <gtest/gtest.h>

#include "base/win32/dpi.h"
#include "viewer/win32/uniPixcheck.h"
#include "picture_checks.h"
#include "pixcheck_driver.h"

using namespace pixcheck_test;
using imagefinder::win32::TfrmPixcheck;

namespace {

TEST(PixcheckPictures, DrawnForEachDpi) {
  TfrmPixcheck form(GetModuleHandleW(nullptr));
  form.Create({});
  form.Show(SW_SHOWNORMAL);
  HWND window = form.Handle();
  for (const UINT dpi : {120u, 144u, 192u, 96u}) {
    SCOPED_TRACE(std::to_string(dpi) + " DPI");
    RECT r;
    GetWindowRect(window, &r);
    SendMessageW(window, 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&r));
    harness::Pump();
    ASSERT_EQ(form.Dpi(), dpi);
    std::vector<std::string> faults = pictures::IconFaults(
        reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_BIG, 0)),
        ::win32::SystemMetricForDpi(SM_CXICON, dpi), "the large icon");
    for (std::string& f : pictures::IconFaults(reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_SMALL, 0)),
                                               ::win32::SystemMetricForDpi(SM_CXSMICON, dpi), "the small icon"))
      faults.push_back(std::move(f));
    // The folder in the middle of the button, as the screen shows it once
    // the button has painted itself. At 192 DPI the window is larger than
    // the test screen: it is moved so that the button lies on the screen.
    HWND button = GetDlgItem(window, ids::kTemplateBrowse);
    RECT b;
    GetWindowRect(window, &r);
    GetWindowRect(button, &b);
    SetWindowPos(window, nullptr, r.left - b.left + 100, r.top - b.top + 100, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    harness::Pump();
    GetWindowRect(button, &r);
    ASSERT_EQ(r.left, 100);
    const int size = ::win32::ScaleForDpi(16, dpi);
    // Read until the drawing has reached the display, or the patience is spent.
    std::vector<std::string> folder;
    harness::WaitUntil(
        [&] {
          RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
          harness::Pump();
          folder = pictures::DrawnPictureFaults(r.left + (r.right - r.left - size) / 2,
                                                r.top + (r.bottom - r.top - size) / 2, size, "the folder");
          return folder.empty();
        },
        harness::kPatience);
    for (std::string& f : folder) faults.push_back(std::move(f));
    for (const std::string& f : faults) ADD_FAILURE() << f;
  }
  DestroyWindow(window);
  harness::Pump();
}

}  // namespace
