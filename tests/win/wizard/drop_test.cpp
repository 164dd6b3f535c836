// A settings file dropped on the wizard while page 0 shows fills the path
// field. The window runs inside this test program, because a drop hands the
// window memory of its own process, which another process cannot make.

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "base/utf.h"
#include "converter/win32/control_ids.h"
#include "converter/win32/uniCwvpack.h"

namespace {

// What the shell posts with WM_DROPFILES: a DROPFILES block with the names.
HDROP MakeDrop(const std::vector<std::string>& paths) {
  std::wstring names;
  for (const auto& p : paths) {
    names += base::Widen(p);
    names.push_back(L'\0');
  }
  names.push_back(L'\0');
  const size_t size = sizeof(DROPFILES) + names.size() * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GHND, size);
  auto* df = static_cast<DROPFILES*>(GlobalLock(memory));
  df->pFiles = sizeof(DROPFILES);
  df->fWide = TRUE;
  memcpy(reinterpret_cast<char*>(df) + sizeof(DROPFILES), names.data(), names.size() * sizeof(wchar_t));
  GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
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

  SendMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({"C:\\data\\ドロップ.cwv", "C:\\other.cwv"})), 0);
  Pump();
  EXPECT_EQ(PathField(window), "C:\\data\\ドロップ.cwv");
  EXPECT_TRUE(IsWindowEnabled(next));

  // On another page a drop changes nothing.
  form.Run().CurrentStep = 1;
  SendMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({"C:\\late.cwv"})), 0);
  Pump();
  EXPECT_EQ(PathField(window), "C:\\data\\ドロップ.cwv");
  DestroyWindow(window);
  Pump();
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Velmora");
}

}  // namespace
