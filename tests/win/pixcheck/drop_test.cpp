// Files dropped on the viewer fill its fields: each the next empty one, the
// template's first. The window runs inside this test program, because a drop
// hands the window memory of its own process, which another process cannot
// make.

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "base/utf.h"
#include "viewer/win32/pixcheck_ids.h"
#include "viewer/win32/uniPixcheck.h"
#include "tests/win/win_harness.h"

namespace ids = imagefinder::win32::pixcheck;

namespace {

std::string Field(HWND window, int id) {
  wchar_t buf[1024];
  int n = GetWindowTextW(GetDlgItem(window, id), buf, 1024);
  return base::Narrow(std::wstring(buf, n));
}

void Drop(HWND window, const std::vector<std::string>& files) {
  SendMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(harness::MakeDrop(files)), 0);
  harness::Pump();
}

TEST(PixcheckDrop, DroppedFilesFillTheEmptyFieldsTemplateFirst) {
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Velmora\\Cwvpack\\Pixcheck");
  {
    imagefinder::win32::TfrmPixcheck form(GetModuleHandleW(nullptr));
    form.Create({});
    HWND window = form.Handle();
    // It says so to the shell.
    EXPECT_TRUE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);

    Drop(window, {"C:\\画像\\ボタン.png", "C:\\画像\\画面.bmp", "C:\\third.png"});
    EXPECT_EQ(Field(window, ids::kTemplatePath), "C:\\画像\\ボタン.png");
    EXPECT_EQ(Field(window, ids::kImagePath), "C:\\画像\\画面.bmp");

    // One file with the template's field empty goes there.
    SetWindowTextW(GetDlgItem(window, ids::kTemplatePath), L"");
    Drop(window, {"C:\\next.png"});
    EXPECT_EQ(Field(window, ids::kTemplatePath), "C:\\next.png");
    EXPECT_EQ(Field(window, ids::kImagePath), "C:\\画像\\画面.bmp");

    // With the search image's field empty, the first file goes there.
    SetWindowTextW(GetDlgItem(window, ids::kImagePath), L"");
    Drop(window, {"C:\\shot.bmp", "C:\\ignored.png"});
    EXPECT_EQ(Field(window, ids::kTemplatePath), "C:\\next.png");
    EXPECT_EQ(Field(window, ids::kImagePath), "C:\\shot.bmp");

    // The files do not exist: the search ends in the failed-load display.
    harness::WaitUntil(
        [&] {
          harness::Pump();
          return Field(window, ids::kResult) == "-1,0,0,0,0,false";
        },
        std::chrono::seconds(30));
    EXPECT_EQ(Field(window, ids::kResult), "-1,0,0,0,0,false");
    DestroyWindow(window);
    harness::Pump();
  }
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Velmora\\Cwvpack\\Pixcheck");
}

}  // namespace
