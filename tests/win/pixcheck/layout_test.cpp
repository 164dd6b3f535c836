// The viewer's layout at its minimum, default and maximised sizes, with
// every panel showing (the warning, the method-3 note, the legend): no two
// visible controls overlap, none covers the picture or leaves the window,
// every text fits its control as its font draws it, and every button shows
// its face again after maximising without the mouse passing over it. The
// window runs inside this test, which measures with the controls' own fonts.
// The same at each display scaling: a copy of this test program started at
// that scaling hosts the window (a process keeps the DPI it started with).

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include <opencv2/imgproc.hpp>

#include "base/win32/dpi.h"
#include "viewer/win32/pixcheck_services.h"
#include "viewer/win32/uniPixcheck.h"
#include "pixcheck_driver.h"
#include "scenes.h"

using namespace pixcheck_test;
using imagefinder::win32::TfrmPixcheck;

namespace {

const wchar_t kSettingsKey[] = L"Software\\Velmora\\Cwvpack\\Pixcheck";

std::wstring WideText(HWND c) {
  std::wstring s(static_cast<size_t>(GetWindowTextLengthW(c)) + 1, L'\0');
  s.resize(static_cast<size_t>(std::max(0, GetWindowTextW(c, s.data(), static_cast<int>(s.size())))));
  return s;
}

// The text's size as the control's font draws it, wrapped at width when
// width > 0.
SIZE TextSize(HWND c, const std::wstring& text, int width, UINT flags) {
  HDC dc = GetDC(c);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(c, WM_GETFONT, 0, 0)));
  RECT r{0, 0, width, 0};
  DrawTextW(dc, text.c_str(), -1, &r, flags | DT_CALCRECT | (width > 0 ? DT_WORDBREAK : DT_SINGLELINE));
  SelectObject(dc, old);
  ReleaseDC(c, dc);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

// Empty when the control's text shows whole; otherwise what is cut.
std::string Cut(HWND c) {
  const std::wstring text = WideText(c);
  if (text.empty()) return {};
  RECT r;
  GetClientRect(c, &r);
  const LONG style = GetWindowLongW(c, GWL_STYLE);
  const std::string cls = harness::ClassOf(c);
  SIZE need{};
  int room_w = r.right, room_h = r.bottom;
  if (cls == "Static") {
    const LONG type = style & SS_TYPEMASK;
    if (type == SS_OWNERDRAW) return {};
    const UINT prefix = (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
    need = type == SS_LEFT ? TextSize(c, text, r.right, prefix) : TextSize(c, text, 0, prefix);
  } else if (cls == "Button") {
    const LONG type = style & BS_TYPEMASK;
    if (type == BS_OWNERDRAW) return {};
    need = TextSize(c, text, 0, 0);
    if (type == BS_AUTOCHECKBOX || type == BS_AUTORADIOBUTTON) {
      room_w -= GetSystemMetrics(SM_CXMENUCHECK) + 3;  // the box and its gap
    } else {
      room_w -= 2 * (GetSystemMetrics(SM_CXEDGE) + 2);
      room_h -= 2 * GetSystemMetrics(SM_CYEDGE);
    }
  } else if (cls == "Edit" && !(style & ES_MULTILINE)) {
    // A single line, such as the result line, shows whole in its box.
    SendMessageW(c, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    need = TextSize(c, text, 0, DT_NOPREFIX);
    room_w = r.right - r.left;
    room_h = r.bottom - r.top;
  } else if (cls == "Edit" && !(style & WS_VSCROLL)) {
    // Several lines without a scroll bar (the method table): every line,
    // as the edit wraps them, shows in its box.
    SendMessageW(c, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    const int lines = static_cast<int>(SendMessageW(c, EM_GETLINECOUNT, 0, 0));
    need = SIZE{0, lines * TextSize(c, L"Ag", 0, 0).cy};
    room_w = r.right - r.left;
    room_h = r.bottom - r.top;
  } else {
    return {};
  }
  if (need.cx <= room_w && need.cy <= room_h) return {};
  return base::Narrow(text) + " needs " + std::to_string(need.cx) + "x" + std::to_string(need.cy) + ", has " +
         std::to_string(room_w) + "x" + std::to_string(room_h);
}

std::vector<HWND> VisibleControls(HWND window) {
  std::vector<HWND> controls;
  for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (IsWindowVisible(c)) controls.push_back(c);
  return controls;
}

RECT ClientRectOf(HWND window, HWND c) {
  RECT r;
  GetWindowRect(c, &r);
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

std::string Name(HWND c) { return std::to_string(GetDlgCtrlID(c)) + " \"" + harness::TextOf(c) + "\""; }

void Pump(std::chrono::milliseconds at_least = 0ms) {
  const auto end = std::chrono::steady_clock::now() + at_least;
  do {
    harness::Pump();
    Sleep(10);
  } while (std::chrono::steady_clock::now() < end);
}

class PixcheckLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
    // The heat map on, so its legend shows too.
    HKEY key;
    RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    RegSetValueExW(key, L"HeatMap", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"1"), 4);
    RegCloseKey(key);
    const TwoButtons scene;
    WriteImage(dir_.File("dialog.png"), scene.Screen);
    WriteImage(dir_.File("ok.png"), scene.Button);
  }
  void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey); }

  // Method 3 on the two buttons: the warning, the note and the legend show.
  std::vector<std::string> Args() const { return {dir_.File("ok.png"), dir_.File("dialog.png"), "3", "0"}; }

  // Settled: the search shown, with its warning, its note and the legend.
  static bool Settled(HWND window) {
    return harness::WaitUntil(
        [&] {
          Pump();
          return !harness::TextOf(GetDlgItem(window, ids::kWarning)).empty() &&
                 !harness::TextOf(GetDlgItem(window, ids::kMethod3Note)).empty() &&
                 IsWindowVisible(GetDlgItem(window, ids::kLegend));
        },
        kPatience);
  }

  // The frame of a client area given at 96 DPI, scaled to dpi, in the
  // window's own style.
  static SIZE FrameAt(HWND window, int width96, int height96, UINT dpi) {
    return ::win32::WindowSizeForClient({::win32::ScaleForDpi(width96, dpi), ::win32::ScaleForDpi(height96, dpi)},
                                        GetWindowLongW(window, GWL_STYLE), GetWindowLongW(window, GWL_EXSTYLE), false,
                                        dpi);
  }

  // inside: every control within the client area and off the picture; false
  // only where the window cannot be as large as its minimum on this screen.
  static void CheckLayout(const TfrmPixcheck& form, const std::string& size, bool inside = true) {
    SCOPED_TRACE(size + " at " + std::to_string(form.Dpi()) + " DPI");
    HWND window = form.Handle();
    const UINT dpi = form.Dpi();
    RECT client;
    GetClientRect(window, &client);
    const RECT picture = form.ImageArea();
    EXPECT_GT(picture.right - picture.left, 200);
    // At its smallest, on a laptop's screen at 150 %, the picture keeps 140
    // pixels at 100 %.
    EXPECT_GT(picture.bottom - picture.top, ::win32::ScaleForDpi(140, dpi));
    const auto controls = VisibleControls(window);
    EXPECT_GE(controls.size(), 30u);
    for (size_t i = 0; i < controls.size(); ++i) {
      const RECT a = ClientRectOf(window, controls[i]);
      RECT both;
      if (inside) {
        EXPECT_TRUE(a.left >= 0 && a.top >= 0 && a.right <= client.right && a.bottom <= client.bottom)
            << Name(controls[i]) << " leaves the window";
        EXPECT_FALSE(IntersectRect(&both, &a, &picture)) << Name(controls[i]) << " covers the picture";
      }
      for (size_t j = i + 1; j < controls.size(); ++j) {
        const RECT b = ClientRectOf(window, controls[j]);
        EXPECT_FALSE(IntersectRect(&both, &a, &b)) << Name(controls[i]) << " overlaps " << Name(controls[j]);
      }
      EXPECT_EQ(Cut(controls[i]), "") << Name(controls[i]);
      const LONG type = GetWindowLongW(controls[i], GWL_STYLE) & BS_TYPEMASK;
      if (harness::ClassOf(controls[i]) == "Button" && (type == BS_AUTOCHECKBOX || type == BS_AUTORADIOBUTTON)) {
        // The system's glyph at this DPI, whole, in the row.
        EXPECT_GE(a.bottom - a.top, ::win32::SystemMetricForDpi(SM_CYMENUCHECK, dpi)) << Name(controls[i]);
      }
      if (GetDlgCtrlID(controls[i]) == ids::kThresholdSpin) {
        // The arrows as wide as a scroll bar's, each at least half the
        // field's height.
        EXPECT_GE(a.right - a.left, ::win32::SystemMetricForDpi(SM_CXVSCROLL, dpi)) << "the spin arrows";
        EXPECT_GE(a.bottom - a.top, ClientRectOf(window, GetDlgItem(window, ids::kThreshold)).bottom -
                                        ClientRectOf(window, GetDlgItem(window, ids::kThreshold)).top);
      }
    }
    // The fonts grow with the DPI.
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(GetDlgItem(window, ids::kTemplateLabel), WM_GETFONT, 0, 0)),
               sizeof font, &font);
    EXPECT_EQ(font.lfHeight, -::win32::ScaleForDpi(12, dpi));
  }

  testing_support::TempDir dir_;
};

// At a small scale the outlines of neighbouring runner-ups lie close
// together: their rank tags go where no other tag is, the best's where it
// always is, and one that finds no free place is left out, never drawn
// over another.
TEST(PixcheckRankTags, NeverLieOnEachOther) {
  // Four outlines 8 pixels apart in a row, one below the first, and one
  // touching the picture's top; tags of 12 × 15.
  const std::vector<RECT> outlines = {{20, 40, 26, 44}, {28, 40, 34, 44}, {36, 40, 42, 44},
                                      {44, 40, 50, 44}, {20, 47, 26, 51}, {100, 0, 110, 8}};
  const std::vector<SIZE> sizes(outlines.size(), SIZE{12, 15});
  const auto tags = imagefinder::win32::PlaceRankTags(outlines, sizes);
  ASSERT_EQ(tags.size(), outlines.size());
  ASSERT_TRUE(tags[0]);
  EXPECT_EQ(tags[0]->left, 18);
  EXPECT_EQ(tags[0]->bottom, 37);
  ASSERT_TRUE(tags[5]);
  EXPECT_EQ(tags[5]->top, 0);
  int shown = 0;
  for (size_t i = 0; i < tags.size(); ++i) {
    if (!tags[i]) continue;
    ++shown;
    for (size_t j = i + 1; j < tags.size(); ++j) {
      RECT both;
      if (tags[j]) {
        EXPECT_FALSE(IntersectRect(&both, &*tags[i], &*tags[j])) << i << " and " << j;
      }
    }
  }
  EXPECT_GE(shown, 4);
  // No size, no tag (the best outline of a search without ranks).
  EXPECT_FALSE(imagefinder::win32::PlaceRankTags({{0, 0, 5, 5}}, {SIZE{0, 0}})[0]);
}

TEST_F(PixcheckLayout, NothingOverlapsOrIsCutAtEverySize) {
  TfrmPixcheck form(GetModuleHandleW(nullptr));
  form.Create(Args());
  form.Show(SW_SHOWNORMAL);
  HWND window = form.Handle();
  ASSERT_TRUE(Settled(window));

  RECT client;
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, TfrmPixcheck::kDefaultClientWidth);
  EXPECT_EQ(client.bottom, TfrmPixcheck::kDefaultClientHeight);
  EXPECT_EQ(form.Dpi(), 96u) << "this test program runs at 96 DPI";
  CheckLayout(form, "default");

  // Made as small as it goes: the frame stops at the minimum.
  SetWindowPos(window, nullptr, 0, 0, 200, 150, SWP_NOZORDER | SWP_NOMOVE);
  Pump();
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, TfrmPixcheck::kMinClientWidth);
  EXPECT_EQ(client.bottom, TfrmPixcheck::kMinClientHeight);
  CheckLayout(form, "minimum");

  // Maximised: every button paints its face without the mouse passing over
  // it, the folder buttons included.
  SetCursorPos(0, GetSystemMetrics(SM_CYSCREEN) - 1);
  ShowWindow(window, SW_MAXIMIZE);
  Pump();
  GetClientRect(window, &client);
  EXPECT_GT(client.right, TfrmPixcheck::kDefaultClientWidth);
  CheckLayout(form, "maximised");
  for (int id : {ids::kTemplateBrowse, ids::kImageBrowse, ids::kCapture, ids::kSave, ids::kCopy, ids::kZoomIn,
                 ids::kZoomOut, ids::kZoomFit}) {
    HWND c = GetDlgItem(window, id);
    EXPECT_TRUE(harness::WaitUntil(
        [&] {
          Pump();
          return Painted(c);
        },
        kPatience))
        << Name(c) << " is blank after maximising";
  }
  DestroyWindow(window);
  Pump();
}

// Moved to a display of another scaling: the system sends WM_DPICHANGED
// with the rectangle it suggests; the window takes it, with fonts and
// layout for the new DPI, and back again.
TEST_F(PixcheckLayout, FollowsAChangeOfDpi) {
  TfrmPixcheck form(GetModuleHandleW(nullptr));
  form.Create(Args());
  form.Show(SW_SHOWNORMAL);
  HWND window = form.Handle();
  ASSERT_TRUE(Settled(window));
  for (const UINT dpi : {120u, 96u}) {
    const SIZE frame = FrameAt(window, TfrmPixcheck::kMinClientWidth + 40, TfrmPixcheck::kMinClientHeight + 20, dpi);
    RECT suggested{10, 5, 10 + frame.cx, 5 + frame.cy};
    SendMessageW(window, 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    Pump();
    EXPECT_EQ(form.Dpi(), dpi);
    RECT r;
    GetWindowRect(window, &r);
    EXPECT_EQ(r.left, suggested.left);
    EXPECT_EQ(r.top, suggested.top);
    EXPECT_EQ(r.right, suggested.right);
    EXPECT_EQ(r.bottom, suggested.bottom);
    CheckLayout(form, "after the change");
  }
  DestroyWindow(window);
  Pump();
}

// A screenshot of the part of the window that the screen shows (all of it
// unless it is larger than the screen), as the other screenshots are saved.
void SaveVisiblePart(HWND window, const std::string& name) {
  Pump();
  RECT r, screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, seen;
  GetWindowRect(window, &r);
  IntersectRect(&seen, &r, &screen);
  const std::string folder = kDist + "../screenshots/";
  CreateDirectoryW(base::Widen(folder).c_str(), nullptr);
  WriteImage(folder + name + ".bmp", imagefinder::win32::CaptureScreen(seen));
}

// The window at one scaling, hosted by a copy of this program that the test
// below starts at that DPI: default, minimum and maximised sizes, each
// checked as above, and screenshots of the default size at 144 and 192 DPI.
// Skipped when run on its own.
TEST_F(PixcheckLayout, AtTheDpiThisProgramWasStartedWith) {
  wchar_t wanted[16] = {};
  if (!GetEnvironmentVariableW(L"CWV_PIXCHECK_DPI", wanted, 16)) GTEST_SKIP() << "started by ScaledLayouts only";
  const UINT dpi = static_cast<UINT>(_wtoi(wanted));
  ASSERT_EQ(::win32::SystemDpi(), dpi) << "the scaling was not taken at the start";
  TfrmPixcheck form(GetModuleHandleW(nullptr));
  form.Create(Args());
  form.Show(SW_SHOWNORMAL);
  HWND window = form.Handle();
  ASSERT_EQ(form.Dpi(), dpi);
  ASSERT_TRUE(Settled(window));
  // Whether the window can be as large as its minimum on this screen (not
  // at 192 DPI on 1280 × 1024, a screen of 640 × 512 at 96 DPI): where it
  // cannot, the default and maximised windows are smaller than the layout,
  // and only the minimum (larger than the screen) is checked whole.
  const base::ScreenRect work = ::win32::PrimaryWorkArea();
  const SIZE least = FrameAt(window, TfrmPixcheck::kMinClientWidth, TfrmPixcheck::kMinClientHeight, dpi);
  const bool fits = least.cx <= work.Width() && least.cy <= work.Height();

  RECT client, frame;
  GetClientRect(window, &client);
  GetWindowRect(window, &frame);
  // The default size scaled, cut to the screen where it is larger, and on it.
  const SIZE standard = FrameAt(window, TfrmPixcheck::kDefaultClientWidth, TfrmPixcheck::kDefaultClientHeight, dpi);
  if (fits) {
    EXPECT_EQ(frame.right - frame.left, std::min<int>(standard.cx, work.Width()));
    EXPECT_EQ(frame.bottom - frame.top, std::min<int>(standard.cy, work.Height()));
    EXPECT_TRUE(frame.left >= work.Left && frame.top >= work.Top && frame.right <= work.Right &&
                frame.bottom <= work.Bottom);
  }
  CheckLayout(form, "default", fits);
  if (dpi == 144 || dpi == 192) SaveVisiblePart(window, "pixcheck-dpi" + std::to_string(dpi));

  SetWindowPos(window, nullptr, 0, 0, 200, 150, SWP_NOZORDER | SWP_NOMOVE);
  Pump();
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, ::win32::ScaleForDpi(TfrmPixcheck::kMinClientWidth, dpi));
  EXPECT_EQ(client.bottom, ::win32::ScaleForDpi(TfrmPixcheck::kMinClientHeight, dpi));
  CheckLayout(form, "minimum");

  ShowWindow(window, SW_MAXIMIZE);
  Pump();
  CheckLayout(form, "maximised", fits);
  if (dpi == 144 || dpi == 192) SaveVisiblePart(window, "pixcheck-dpi" + std::to_string(dpi) + "-maximised");
  DestroyWindow(window);
  Pump();
}

// Writes settings values beside those the fixture stored.
void StoreValues(std::initializer_list<std::pair<const wchar_t*, int>> values) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  for (const auto& [name, value] : values) {
    const std::wstring text = std::to_wstring(value);
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  }
  RegCloseKey(key);
}

bool Inside(const RECT& r, const base::ScreenRect& area) {
  return r.left >= area.Left && r.top >= area.Top && r.right <= area.Right && r.bottom <= area.Bottom;
}

// The window on a screen that users have, at its scaling, hosted by a copy
// of this program that PixcheckScreens starts on an X screen of that size:
// with a task bar's room kept free at the bottom (48 pixels at 100 %), the
// smallest window fits, and a window that fills the rest shows every
// control whole, inside the window and on the screen. Opened with nothing
// stored, at its minimum and maximised it is checked as above; a place
// stored at 96 DPI opens on the screen.
TEST_F(PixcheckLayout, OnTheScreenThisProgramWasStartedOn) {
  wchar_t wanted[16] = {};
  if (!GetEnvironmentVariableW(L"CWV_PIXCHECK_SCREEN_COPY", wanted, 16)) GTEST_SKIP() << "started by PixcheckScreens only";
  const UINT dpi = static_cast<UINT>(_wtoi(wanted));
  ASSERT_EQ(::win32::SystemDpi(), dpi) << "the scaling was not taken at the start";
  const int screen_w = GetSystemMetrics(SM_CXSCREEN), screen_h = GetSystemMetrics(SM_CYSCREEN);
  std::string screen = std::to_string(screen_w) + "x" + std::to_string(screen_h);
  // The task bar's edge where with_screens.sh kept one out of the work area.
  if (const char* bar = std::getenv("CWV_TASK_BAR"); bar && std::string(bar) != "none")
    screen += std::string("-task-bar-") + bar;
  SCOPED_TRACE(screen + " at " + std::to_string(dpi) + " DPI");
  const base::ScreenRect work = ::win32::PrimaryWorkArea();
  base::ScreenRect usable = work;
  usable.Bottom = std::min(work.Bottom, screen_h - ::win32::ScaleForDpi(48, dpi));

  {
    // Nothing stored: the default size, cut to the screen, centred on it.
    TfrmPixcheck form(GetModuleHandleW(nullptr));
    form.Create(Args());
    form.Show(SW_SHOWNORMAL);
    HWND window = form.Handle();
    ASSERT_EQ(form.Dpi(), dpi);
    ASSERT_TRUE(Settled(window));
    const SIZE least = FrameAt(window, TfrmPixcheck::kMinClientWidth, TfrmPixcheck::kMinClientHeight, dpi);
    EXPECT_LE(least.cx, usable.Width()) << "the smallest window is wider than the screen";
    EXPECT_LE(least.cy, usable.Height()) << "the smallest window and a task bar are taller than the screen";
    RECT frame;
    GetWindowRect(window, &frame);
    EXPECT_TRUE(Inside(frame, work)) << frame.left << "," << frame.top << " " << frame.right << "," << frame.bottom;
    CheckLayout(form, "default");

    SetWindowPos(window, nullptr, 0, 0, 200, 150, SWP_NOZORDER | SWP_NOMOVE);
    Pump();
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, ::win32::ScaleForDpi(TfrmPixcheck::kMinClientWidth, dpi));
    EXPECT_EQ(client.bottom, ::win32::ScaleForDpi(TfrmPixcheck::kMinClientHeight, dpi));
    CheckLayout(form, "minimum");
    SaveVisiblePart(window, "pixcheck-screen-" + screen + "-dpi" + std::to_string(dpi) + "-minimum");

    ShowWindow(window, SW_MAXIMIZE);
    Pump();
    CheckLayout(form, "maximised");
    DestroyWindow(window);
    Pump();
  }
  {
    // The screen above the task bar, as a user would make it: stored in
    // workspace coordinates, which start at the work area's corner.
    StoreValues({{L"Left", usable.Left - work.Left}, {L"Top", usable.Top - work.Top}, {L"Width", usable.Width()},
                 {L"Height", usable.Height()}, {L"Dpi", static_cast<int>(dpi)}});
    TfrmPixcheck form(GetModuleHandleW(nullptr));
    form.Create(Args());
    form.Show(SW_SHOWNORMAL);
    HWND window = form.Handle();
    ASSERT_TRUE(Settled(window));
    RECT frame;
    GetWindowRect(window, &frame);
    EXPECT_EQ(frame.left, usable.Left);
    EXPECT_EQ(frame.top, usable.Top);
    EXPECT_EQ(frame.right, usable.Right);
    EXPECT_EQ(frame.bottom, usable.Bottom);
    CheckLayout(form, "above the task bar");
    for (HWND c : VisibleControls(window)) {
      RECT r;
      GetWindowRect(c, &r);
      EXPECT_TRUE(Inside(r, usable)) << Name(c) << " is not on the screen above the task bar";
    }
    SaveVisiblePart(window, "pixcheck-screen-" + screen + "-dpi" + std::to_string(dpi));
    DestroyWindow(window);
    Pump();
  }
  {
    // Closed at 96 DPI (426, 206, 1068 × 787), opened at this scaling: on
    // the screen, moved and cut only as far as it must be; closed again
    // untouched, the place stored is still the one chosen at 96 DPI.
    StoreValues({{L"Left", 426}, {L"Top", 206}, {L"Width", 1068}, {L"Height", 787}, {L"Dpi", 96}});
    TfrmPixcheck form(GetModuleHandleW(nullptr));
    form.Create(Args());
    RECT frame;
    GetWindowRect(form.Handle(), &frame);
    EXPECT_TRUE(Inside(frame, work)) << frame.left << "," << frame.top << " " << frame.right << "," << frame.bottom;
    EXPECT_EQ(frame.right - frame.left, std::min(::win32::ScaleForDpi(1068, dpi), work.Width()));
    EXPECT_EQ(frame.bottom - frame.top, std::min(::win32::ScaleForDpi(787, dpi), work.Height()));
    SendMessageW(form.Handle(), WM_CLOSE, 0, 0);
    Pump();
    for (const auto& [name, value] : {std::pair{L"Left", 426}, {L"Top", 206}, {L"Width", 1068}, {L"Height", 787},
                                      {L"Dpi", 96}}) {
      wchar_t text[32] = {};
      DWORD size = sizeof text;
      RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, name, RRF_RT_REG_SZ, nullptr, text, &size);
      EXPECT_EQ(std::wstring(text), std::to_wstring(value)) << base::Narrow(name);
    }
  }
}

// Started by tests/win/with_screens.sh once for each screen size,
// with the scaling to test in CWV_SCREEN_DPI and the size it
// started the X server with in CWV_SCREEN_SIZE: a copy of this program
// at that scaling checks the window there.
TEST(PixcheckScreens, FitsTheScreenAtItsScaling) {
  wchar_t wanted[16] = {}, size[32] = {};
  if (!GetEnvironmentVariableW(L"CWV_SCREEN_DPI", wanted, 16) ||
      !GetEnvironmentVariableW(L"CWV_SCREEN_SIZE", size, 32))
    GTEST_SKIP() << "started by with_screens.sh only";
  const std::string expected = base::Narrow(size);
  EXPECT_EQ(std::to_string(GetSystemMetrics(SM_CXSCREEN)) + "x" + std::to_string(GetSystemMetrics(SM_CYSCREEN)),
            expected)
      << "the X screen is not the size asked for";
  const UINT dpi = static_cast<UINT>(_wtoi(wanted));
  wchar_t self[MAX_PATH * 4];
  GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
  wchar_t report[1024] = {};
  const bool has_report = GetEnvironmentVariableW(L"GTEST_OUTPUT", report, 1024) != 0;
  SetEnvironmentVariableW(L"GTEST_OUTPUT", nullptr);
  {
    const harness::ScopedLogPixels scaling(dpi);
    SetEnvironmentVariableW(L"CWV_PIXCHECK_SCREEN_COPY", wanted);
    harness::Process copy =
        harness::Start(base::Narrow(self), "--gtest_filter=PixcheckLayout.OnTheScreenThisProgramWasStartedOn");
    SetEnvironmentVariableW(L"CWV_PIXCHECK_SCREEN_COPY", nullptr);
    ASSERT_TRUE(copy.Handle());
    EXPECT_EQ(copy.Wait(4 * kPatience), std::optional<DWORD>(0)) << "the copy's failures are printed above";
  }
  if (has_report) SetEnvironmentVariableW(L"GTEST_OUTPUT", report);
}

// Each scaling in its own copy of this program, one start each.
TEST(PixcheckScaling, ScaledLayouts) {
  if (GetEnvironmentVariableW(L"CWV_PIXCHECK_DPI", nullptr, 0)) GTEST_SKIP() << "inside a copy";
  wchar_t self[MAX_PATH * 4];
  GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
  const harness::ForACopyOfThisProgram copies;
  for (const UINT dpi : {96u, 120u, 144u, 192u}) {
    SCOPED_TRACE(std::to_string(dpi) + " DPI");
    const harness::ScopedLogPixels scaling(dpi);
    SetEnvironmentVariableW(L"CWV_PIXCHECK_DPI", std::to_wstring(dpi).c_str());
    harness::Process copy =
        harness::Start(base::Narrow(self), "--gtest_filter=PixcheckLayout.AtTheDpiThisProgramWasStartedWith");
    SetEnvironmentVariableW(L"CWV_PIXCHECK_DPI", nullptr);
    ASSERT_TRUE(copy.Handle());
    EXPECT_EQ(copy.Wait(4 * kPatience), std::optional<DWORD>(0)) << "the copy's failures are printed above";
  }
}

}  // namespace
