// Where the viewer opens: a stored frame is restored while its title bar
// can be grabbed on the screen, a stored size larger than the screen is cut
// to it, and a frame stored where no screen is today (a display that has
// gone) gives way to the default place, centred on the primary display. The
// window runs inside this test.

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

struct Case {
  const char* what;
  RECT stored;    // left, top, right, bottom
  bool restored;  // where it was, as large as it was
};

TEST(PixcheckPlacement, StoredFramesOnPartlyAndWhollyOffTheScreen) {
  const base::ScreenRect work = ::win32::PrimaryWorkArea();
  ASSERT_GE(work.Width(), 1000);  // the tests' screen: 1280 × 1024
  const Case cases[] = {
      {"on the screen", {100, 80, 1100, 780}, true},
      // The left part beyond the left edge: the title bar is still there.
      {"partly off to the left", {-200, 100, 800, 800}, true},
      {"partly off at the bottom right", {work.Right - 300, work.Bottom - 200, work.Right + 700, work.Bottom + 500}, true},
      // A second display to the right that has gone, and one above.
      {"wholly off to the right", {5000, 5000, 6000, 5700}, false},
      {"title bar above the screen", {100, -800, 1100, -100}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StoreFrame(c.stored.left, c.stored.top, c.stored.right - c.stored.left, c.stored.bottom - c.stored.top);
    const RECT r = OpenedFrame();
    if (c.restored) {
      EXPECT_EQ(r.left, c.stored.left);
      EXPECT_EQ(r.top, c.stored.top);
      EXPECT_EQ(r.right, c.stored.right);
      EXPECT_EQ(r.bottom, c.stored.bottom);
    } else {
      // The default place: its default size, centred on the primary display.
      const SIZE standard = ::win32::WindowSizeForClient(
          {TfrmPixcheck::kDefaultClientWidth, TfrmPixcheck::kDefaultClientHeight},
          WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT | WS_EX_ACCEPTFILES, false, 96);
      EXPECT_EQ(r.right - r.left, standard.cx);
      EXPECT_EQ(r.bottom - r.top, standard.cy);
      EXPECT_EQ(r.left - work.Left, work.Right - r.right) << r.left;
      EXPECT_NEAR(r.top - work.Top, work.Bottom - r.bottom, 1) << r.top;
    }
  }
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
