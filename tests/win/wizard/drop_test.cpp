// A settings file dropped on the wizard while page 0 shows fills the path
// field. The window runs inside this test program, because a drop hands the
// window memory of its own process, which another process cannot make. The
// drop is delivered as the shell delivers one: to the window under the
// mouse, or the nearest window above it that accepts dropped files
// (DragAcceptFiles), and to none when no window there accepts them.

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "base/utf.h"
#include "converter/win32/control_ids.h"
#include "converter/win32/uniCwvpack.h"
#include "tests/win/win_harness.h"

namespace {

// Drops the files at a point of the screen; false when no window there
// accepts dropped files.
bool DropAt(POINT at, const std::vector<std::string>& paths) {
  HWND target = WindowFromPoint(at);
  while (target && !(GetWindowLongW(target, GWL_EXSTYLE) & WS_EX_ACCEPTFILES)) target = GetAncestor(target, GA_PARENT);
  if (!target || target == GetDesktopWindow()) return false;
  HDROP drop = harness::MakeDrop(paths);
  auto* df = static_cast<DROPFILES*>(GlobalLock(drop));
  ScreenToClient(target, &at);
  df->pt = at;
  GlobalUnlock(drop);
  PostMessageW(target, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
  return true;
}

// A point in the middle of a control of the window, on the screen.
POINT Middle(HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

std::string PathField(HWND window) {
  HWND field = nullptr;
  for (int p = 0; p < 4 && !field; ++p) field = GetDlgItem(GetDlgItem(window, win32::ids::kPage0 + p), win32::ids::kCwvName);
  wchar_t buf[1024];
  int n = GetWindowTextW(field, buf, 1024);
  return base::Narrow(std::wstring(buf, n));
}

TEST(WizardDrop, AFileDroppedOnPageZeroFillsThePathField) {
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Velmora");
  win32::Application app(GetModuleHandleW(nullptr), "Weavepacker Pro");
  win32::TfrmCwvpack form(app);
  form.Create({"wizard_tests.exe"});
  HWND window = form.Handle();
  HWND next = GetDlgItem(window, win32::ids::kNext);
  ASSERT_FALSE(IsWindowEnabled(next));
  ShowWindow(window, SW_SHOW);
  harness::Pump();

  // On the welcome text of page 0: the window takes it.
  HWND welcome = GetDlgItem(GetDlgItem(window, win32::ids::kPage0), win32::ids::kLabel1);
  ASSERT_TRUE(DropAt(Middle(welcome), {"C:\\data\\ドロップ.cwv", "C:\\other.cwv"})) << "the window accepts no files";
  harness::Pump();
  EXPECT_EQ(PathField(window), "C:\\data\\ドロップ.cwv");
  EXPECT_TRUE(IsWindowEnabled(next));

  // On another page a drop changes nothing.
  form.Run().CurrentStep = 1;
  ASSERT_TRUE(DropAt(Middle(next), {"C:\\late.cwv"}));
  harness::Pump();
  EXPECT_EQ(PathField(window), "C:\\data\\ドロップ.cwv");
  DestroyWindow(window);
  harness::Pump();
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Velmora");
}

}  // namespace
