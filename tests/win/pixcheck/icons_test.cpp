// The viewer's pictures at each scaling: after a change of DPI the caption's
// and the taskbar's icons are the program icon's images of the sizes the
// system uses at that DPI, and the browse buttons show the folder drawn for
// that size, not the 16 px one enlarged. The window runs inside this test.
// Also the three programs' icons as Explorer finds them in the files.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/utf.h"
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

// Each program file carries an icon group of its own, whose images of 16,
// 32, 48 and 256 pixels are 32-bit with smooth edges, and whose 16 px
// images differ enough to tell the programs apart in a file list.
TEST(ProgramIcons, EachProgramHasItsOwnIconGroup) {
  const std::string programs[] = {kDist + "Cwvpack.exe", kPixcheck, kPixseek};
  std::vector<std::vector<COLORREF>> small;
  for (const std::string& path : programs) {
    SCOPED_TRACE(path);
    HMODULE file = LoadLibraryExW(base::Widen(path).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_TRUE(file);
    EXPECT_TRUE(FindResourceW(file, MAKEINTRESOURCEW(1), RT_GROUP_ICON)) << "no icon group 1";
    for (const int size : {16, 32, 48, 256}) {
      HICON icon = static_cast<HICON>(LoadImageW(file, MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
      for (const std::string& f : pictures::IconFaults(icon, size, std::to_string(size) + " px")) ADD_FAILURE() << f;
      if (size == 16 && icon) {
        // The 16 px image as drawn on white.
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 16);
        HGDIOBJ old = SelectObject(dc, bitmap);
        RECT all{0, 0, 16, 16};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        DrawIconEx(dc, 0, 0, icon, 16, 16, 0, nullptr, DI_NORMAL);
        std::vector<COLORREF> pixels;
        for (int y = 0; y < 16; ++y)
          for (int x = 0; x < 16; ++x) pixels.push_back(GetPixel(dc, x, y));
        small.push_back(std::move(pixels));
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
      }
      if (icon) DestroyIcon(icon);
    }
    FreeLibrary(file);
  }
  ASSERT_EQ(small.size(), 3u);
  // Told apart: a third of the pixels at least differ clearly between any two.
  for (size_t a = 0; a < small.size(); ++a) {
    for (size_t b = a + 1; b < small.size(); ++b) {
      int differ = 0;
      for (size_t i = 0; i < small[a].size(); ++i) {
        const COLORREF p = small[a][i], q = small[b][i];
        const int d = std::abs(GetRValue(p) - GetRValue(q)) + std::abs(GetGValue(p) - GetGValue(q)) +
                      std::abs(GetBValue(p) - GetBValue(q));
        if (d > 96) ++differ;
      }
      EXPECT_GE(differ, 256 / 3) << programs[a] << " and " << programs[b];
    }
  }
}

}  // namespace
