// Where the viewer opens: a stored frame is moved wholly into the screen's
// work area, a stored size larger than the screen is cut to it, and a frame
// stored where no screen is today (a display that has gone) opens at its
// size, centred on the primary display; what it was only fitted to is not
// stored back. The window runs inside this test.

#include <windows.h>

#include <gtest/gtest.h>

#include "base/win32/dpi.h"
#include "viewer/win32/uniPixcheck.h"
#include "pixcheck_driver.h"

using namespace pixcheck_test;
using imagefinder::win32::TfrmPixcheck;

namespace {

const wchar_t kSettingsKey[] = L"Software\\Velmora\\Cwvpack\\Pixcheck";

void StoreFrame(int left, int top, int width, int height) {
  RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  for (const auto& [name, value] : {std::pair{L"Left", left}, {L"Top", top}, {L"Width", width}, {L"Height", height}}) {
    const std::wstring text = std::to_wstring(value);
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  }
  RegCloseKey(key);
}

// The frame the window opens with, as made from the stored settings.
RECT OpenedFrame() {
  TfrmPixcheck form(GetModuleHandleW(nullptr));
  form.Create({});
  RECT r{};
  GetWindowRect(form.Handle(), &r);
  return r;
}

std::wstring StoredText(const wchar_t* name) {
  wchar_t text[64] = {};
  DWORD size = sizeof text;
  if (RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, name, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
    return L"";
  return text;
}

TEST(PixcheckPlacement, StoredFramesOpenWhollyInsideTheWorkArea) {
  const base::ScreenRect work = ::win32::PrimaryWorkArea();
  ASSERT_GE(work.Width(), 1000);  // the tests' screen: 1280 × 1024
  struct Case {
    const char* what;
    RECT stored;  // left, top, right, bottom
    RECT opened;
  };
  const int centre_x = work.Left + work.Width() / 2, centre_y = work.Top + work.Height() / 2;
  const Case cases[] = {
      {"on the screen", {100, 80, 1100, 780}, {100, 80, 1100, 780}},
      {"partly off to the left", {-200, 100, 800, 800}, {work.Left, 100, work.Left + 1000, 800}},
      {"partly off at the bottom right", {work.Right - 300, work.Bottom - 200, work.Right + 700, work.Bottom + 500},
       {work.Right - 1000, work.Bottom - 700, work.Right, work.Bottom}},
      {"stored on a larger screen", {1200, 500, 1968, 1007}, {work.Right - 768, 500, work.Right, 1007}},
      // A second display to the right that has gone, and one above.
      {"wholly off to the right", {5000, 5000, 6000, 5700}, {centre_x - 500, centre_y - 350, centre_x + 500, centre_y + 350}},
      {"above the screen", {100, -800, 1100, -100}, {centre_x - 500, centre_y - 350, centre_x + 500, centre_y + 350}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StoreFrame(c.stored.left, c.stored.top, c.stored.right - c.stored.left, c.stored.bottom - c.stored.top);
    const RECT r = OpenedFrame();
    EXPECT_EQ(r.left, c.opened.left);
    EXPECT_EQ(r.top, c.opened.top);
    EXPECT_EQ(r.right, c.opened.right);
    EXPECT_EQ(r.bottom, c.opened.bottom);
  }
  RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
}

// Opened where it had to be cut and moved, and closed untouched: the place
// the user chose is stored again, not the one it was fitted to.
TEST(PixcheckPlacement, AFrameOnlyFittedToTheScreenKeepsTheStoredPlace) {
  StoreFrame(300, 150, 1600, 1200);
  {
    TfrmPixcheck form(GetModuleHandleW(nullptr));
    form.Create({});
    RECT r{};
    GetWindowRect(form.Handle(), &r);
    const base::ScreenRect work = ::win32::PrimaryWorkArea();
    EXPECT_EQ(r.right - r.left, work.Width());
    SendMessageW(form.Handle(), WM_CLOSE, 0, 0);
  }
  EXPECT_EQ(StoredText(L"Left"), L"300");
  EXPECT_EQ(StoredText(L"Top"), L"150");
  EXPECT_EQ(StoredText(L"Width"), L"1600");
  EXPECT_EQ(StoredText(L"Height"), L"1200");
  RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
}

TEST(PixcheckPlacement, AStoredSizeLargerThanTheScreenIsCutToIt) {
  const base::ScreenRect work = ::win32::PrimaryWorkArea();
  // Stored on a 1600 × 1200 display, opened on this smaller one; once at
  // its top left corner, once further right and down.
  for (const POINT at : {POINT{0, 0}, POINT{200, 150}}) {
    SCOPED_TRACE(at.x);
    StoreFrame(at.x, at.y, 1600, 1200);
    const RECT r = OpenedFrame();
    EXPECT_EQ(r.left, work.Left);
    EXPECT_EQ(r.top, work.Top);
    EXPECT_EQ(r.right, work.Right);
    EXPECT_EQ(r.bottom, work.Bottom);
  }
  // Wider only: the height stays, the width is cut, the frame moved in.
  StoreFrame(300, 100, 1600, 800);
  const RECT r = OpenedFrame();
  EXPECT_EQ(r.left, work.Left);
  EXPECT_EQ(r.right, work.Right);
  EXPECT_EQ(r.top, 100);
  EXPECT_EQ(r.bottom, 900);
  RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
}

}  // namespace
