// The wizard at display scaling: for each DPI the test program starts itself
// again with the prefix's LogPixels at that DPI (Wine reads it when a process
// starts), and that second run walks the window through its four pages and
// checks each in the window's own process: no two visible controls overlap,
// no text is cut in the control's own font, every check-box and radio glyph
// fits its row, and everything lies inside the client area. At 144 and 192
// DPI it leaves a screenshot of every page. Also the awareness that the
// converter's manifest gives, and a change of DPI while the window is open.

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string_view>

#include "base/win32/dpi.h"
#include "converter/win32/wizard_layout.h"
#include "fixtures.h"
#include "live_wizard.h"
#include "picture_checks.h"

namespace ids = win32::ids;
namespace layout = win32::wizard_layout;
using namespace std::chrono_literals;
using namespace wizard_fixtures;

namespace {

constexpr char kDpiVariable[] = "CWV_WIZARD_DPI";

RECT RectIn(HWND c, HWND client_of) {
  RECT r;
  GetWindowRect(c, &r);
  MapWindowPoints(nullptr, client_of, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

bool Overlap(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::string Describe(HWND c) { return std::to_string(GetDlgCtrlID(c)) + " \"" + harness::TextOf(c) + "\""; }

// The text as a control shows it: "&" marks the accelerator and is not drawn.
std::wstring Shown(const std::wstring& text) {
  std::wstring s;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'&' && i + 1 < text.size()) ++i;
    s.push_back(text[i]);
  }
  return s;
}

// The size the control's text needs in the control's font: one line, or
// wrapped to `wrap_width` when it is not 0.
SIZE TextNeeds(HWND c, int wrap_width = 0) {
  const std::wstring text = base::Widen(harness::TextOf(c));
  HDC dc = GetDC(c);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(c, WM_GETFONT, 0, 0)));
  SIZE size{};
  if (wrap_width > 0) {
    RECT m{0, 0, wrap_width, 0};
    DrawTextW(dc, text.c_str(), -1, &m, DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
    size = {m.right, m.bottom};
  } else {
    const std::wstring shown = Shown(text);
    GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
  }
  SelectObject(dc, old);
  ReleaseDC(c, dc);
  return size;
}

// The height of the characters in the control's font, without the internal
// leading above them.
int CharacterHeight(HWND c) {
  HDC dc = GetDC(c);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(c, WM_GETFONT, 0, 0)));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(c, dc);
  return tm.tmHeight - tm.tmInternalLeading;
}

int FontHeightOf(HWND c) {
  LOGFONTW lf{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(c, WM_GETFONT, 0, 0)), sizeof lf, &lf);
  return lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
}

// What is wrong with one visible control at `dpi`, or "".
std::string CheckFits(HWND c, UINT dpi) {
  std::ostringstream bad;
  RECT r;
  GetClientRect(c, &r);
  const int width = r.right, height = r.bottom;
  const std::string cls = harness::ClassOf(c);
  const LONG style = GetWindowLongW(c, GWL_STYLE);
  const int id = GetDlgCtrlID(c);
  if (id == ids::kImage2 || id == ids::kProgress || id == ids::kBrowse) return "";
  if (FontHeightOf(c) != layout::FontHeight(id == ids::kTitle ? layout::Font::Title : layout::Font::Normal, dpi))
    bad << "font " << FontHeightOf(c) << " px; ";
  if (cls == "Button") {
    const SIZE text = TextNeeds(c);
    const LONG type = style & BS_TYPEMASK;
    if (type == BS_AUTOCHECKBOX || type == BS_AUTORADIOBUTTON) {
      // The glyph, a gap as wide as a blank, and the text.
      const int glyph = win32::SystemMetricForDpi(SM_CXMENUCHECK, dpi);
      const int glyph_height = win32::SystemMetricForDpi(SM_CYMENUCHECK, dpi);
      const int gap = win32::ScaleForDpi(4, dpi);
      if (glyph + gap + text.cx > width)
        bad << "glyph " << glyph << " + " << gap << " + text " << text.cx << " > width " << width << "; ";
      if (glyph_height > height) bad << "glyph height " << glyph_height << " > row " << height << "; ";
      if (text.cy > height) bad << "text height " << text.cy << " > row " << height << "; ";
    } else {
      // A push button: the text inside its edges and focus rectangle.
      const int edges = 2 * win32::ScaleForDpi(3, dpi);
      if (text.cx + edges > width) bad << "text " << text.cx << " + edges > width " << width << "; ";
      if (text.cy + edges > height) bad << "text height " << text.cy << " + edges > height " << height << "; ";
    }
  } else if (cls == "Edit") {
    const SIZE text = TextNeeds(c);
    if (text.cy > height) bad << "line " << text.cy << " > inside " << height << "; ";
  } else if (cls == "Static") {
    const LONG type = style & SS_TYPEMASK;
    const bool wraps = type == SS_LEFT || type == SS_OWNERDRAW;
    const SIZE text = TextNeeds(c, wraps ? width : 0);
    if (text.cx > width) bad << "text " << text.cx << " > width " << width << "; ";
    // A one-line label is as tall as its characters, as at 96 DPI; the
    // font's internal leading above them may fall outside.
    const int needed = wraps ? text.cy : CharacterHeight(c);
    if (needed > height) bad << "text height " << needed << " > height " << height << "; ";
  }
  return bad.str();
}

// Everything wrong with the page that shows now.
std::vector<std::string> CheckPage(HWND window, UINT dpi) {
  std::vector<std::string> faults;
  RECT client;
  GetClientRect(window, &client);
  std::vector<std::pair<HWND, RECT>> shown;  // in the window's client area
  HWND page = nullptr;
  for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (!IsWindowVisible(c)) continue;
    const int id = GetDlgCtrlID(c);
    if (id >= ids::kPage0 && id <= ids::kPage3) {
      page = c;
      const RECT p = RectIn(c, window);
      if (p.left < 0 || p.top < 0 || p.right > client.right || p.bottom > client.bottom)
        faults.push_back("the page lies outside the client area");
      for (HWND k = GetWindow(c, GW_CHILD); k; k = GetWindow(k, GW_HWNDNEXT)) {
        if (!IsWindowVisible(k)) continue;
        const RECT r = RectIn(k, window);
        if (r.left < p.left || r.top < p.top || r.right > p.right || r.bottom > p.bottom)
          faults.push_back(Describe(k) + " lies outside its page");
        shown.emplace_back(k, r);
      }
    } else {
      shown.emplace_back(c, RectIn(c, window));
    }
  }
  if (!page) faults.push_back("no page shows");
  const RECT page_rect = page ? RectIn(page, window) : RECT{};
  for (size_t i = 0; i < shown.size(); ++i) {
    const auto& [c, r] = shown[i];
    if (r.left < 0 || r.top < 0 || r.right > client.right || r.bottom > client.bottom)
      faults.push_back(Describe(c) + " lies outside the client area");
    if (GetParent(c) == window && Overlap(r, page_rect)) faults.push_back(Describe(c) + " overlaps the page");
    for (size_t j = i + 1; j < shown.size(); ++j)
      if (Overlap(r, shown[j].second)) faults.push_back(Describe(c) + " overlaps " + Describe(shown[j].first));
    if (std::string fit = CheckFits(c, dpi); !fit.empty()) faults.push_back(Describe(c) + ": " + fit);
  }
  return faults;
}

// --- Pictures drawn for the DPI ---------------------------------------------------

HWND FindDescendant(HWND parent, int id) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (GetDlgCtrlID(c) == id) return c;
    if (HWND d = FindDescendant(c, id)) return d;
  }
  return nullptr;
}

// The EXE picture of the last page: the program icon's image for the DPI
// (32 px at 96 DPI), and the browse button's folder as the screen shows it
// (16 px at 96 DPI, in the middle of the button): each drawn for its size.
std::vector<std::string> CheckExePicture(HWND window, UINT dpi) {
  HWND picture = FindDescendant(window, ids::kImage2);
  return pictures::IconFaults(reinterpret_cast<HICON>(SendMessageW(picture, STM_GETICON, 0, 0)),
                              win32::ScaleForDpi(layout::kIconSize, dpi), "the EXE picture");
}

std::vector<std::string> CheckFolderPicture(HWND window, UINT dpi) {
  RECT r;
  GetWindowRect(FindDescendant(window, ids::kBrowse), &r);
  const int size = win32::ScaleForDpi(layout::kFolderSize, dpi);
  return pictures::DrawnPictureFaults(r.left + (r.right - r.left - size) / 2, r.top + (r.bottom - r.top - size) / 2,
                                      size, "the browse button's folder");
}

// Runs the test program again, filtered to `filter`, with `dpi` in the
// prefix; returns its exit code and what it printed.
std::pair<DWORD, std::string> RunSelf(const std::string& filter, UINT dpi) {
  harness::ScopedLogPixels scaling(dpi);
  const std::string log = TempFolder() + "cwv-dpi-" + std::to_string(dpi) + ".txt";
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE out = CreateFileW(base::Widen(log).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  wchar_t self[MAX_PATH * 4];
  GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
  std::wstring cmd = L"\"" + std::wstring(self) + L"\" --gtest_filter=" + base::Widen(filter);
  SetEnvironmentVariableW(base::Widen(kDpiVariable).c_str(), std::to_wstring(dpi).c_str());
  std::optional<harness::ForACopyOfThisProgram> copy(std::in_place);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = out;
  si.hStdError = out;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION pi{};
  const BOOL started = CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
  SetEnvironmentVariableW(base::Widen(kDpiVariable).c_str(), nullptr);
  copy.reset();
  CloseHandle(out);
  if (!started) return {~0u, "the test program did not start again"};
  CloseHandle(pi.hThread);
  harness::Process child(pi.hProcess, pi.dwProcessId);
  const DWORD code = child.Wait(600s).value_or(~0u);
  return {code, ReadAll(log)};
}

UINT DpiAsked() {
  const char* text = std::getenv(kDpiVariable);
  return text ? static_cast<UINT>(std::atoi(text)) : 0;
}

// --- In the second run, at the DPI asked for -----------------------------------

TEST(WizardAtDpi, EveryPageFits) {
  const UINT dpi = DpiAsked();
  if (dpi == 0) GTEST_SKIP() << "run by WizardDpi.EveryPageFitsAtEachScaling";
  ASSERT_EQ(win32::SystemDpi(), dpi) << "the prefix's LogPixels did not take";
  ForgetStoredOptions();
  std::random_device rd;
  const std::string folder = TempFolder() + "cwvdpi-" + std::to_string(rd()) + "\\";
  std::filesystem::create_directories(base::PathFromUtf8(folder));
  WriteAll(folder + "demo.cwv", SettingsFile());
  {
    live::LiveWizard w;
    HWND window = w.Window();
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, win32::ScaleForDpi(473, dpi));
    EXPECT_EQ(client.bottom, win32::ScaleForDpi(279, dpi));
    EXPECT_EQ(win32::DpiForWindow(window), dpi);
    for (int page = 0; page < 4; ++page) {
      SCOPED_TRACE("page " + std::to_string(page));
      if (page > 0) {
        w.OnUi([&] {
          if (page == 1) w.Form().SetSettingsPathText(folder + "demo.cwv");
          w.Form().Run().GoNext();
        });
      }
      ASSERT_TRUE(w.WaitForPage(page));
      std::vector<std::string> faults;
      w.OnUi([&] { faults = CheckPage(window, dpi); });
      // The pictures are judged on the screen, which shows what the window
      // drew only once the drawing has reached the display: read until the
      // picture is there, or the patience is spent.
      if (page == 0 || page == 3) {
        std::vector<std::string> picture;
        harness::WaitUntil(
            [&] {
              w.OnUi([&] {
                RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
                picture = page == 0 ? CheckFolderPicture(window, dpi) : CheckExePicture(window, dpi);
              });
              return picture.empty();
            },
            harness::kPatience);
        for (std::string& f : picture) faults.push_back(std::move(f));
      }
      for (const std::string& f : faults) ADD_FAILURE() << "at " << dpi << " DPI: " << f;
      if (dpi >= 144) {
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        SaveScreenshot(window, "dpi" + std::to_string(dpi) + "-page" + std::to_string(page));
      }
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(base::PathFromUtf8(folder), ec);
  ForgetStoredOptions();
}

// --- In the test program as ctest runs it ---------------------------------------

TEST(WizardDpi, EveryPageFitsAtEachScaling) {
  if (DpiAsked() != 0) GTEST_SKIP();
  for (UINT dpi : {96u, 120u, 144u, 192u}) {
    SCOPED_TRACE(std::to_string(dpi) + " DPI");
    const auto [code, output] = RunSelf("WizardAtDpi.EveryPageFits", dpi);
    EXPECT_EQ(code, 0u) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
  }
}

// The converter's manifest asks for per-monitor awareness (system-wide on
// older Windows); the test program carries the same manifest. Where the
// system can say, the window is not unaware. (This Wine reports every
// process per-monitor aware, with or without a manifest, so the manifest in
// Cwvpack.exe is read as well.)
TEST(WizardDpi, TheWindowIsDpiAware) {
  if (DpiAsked() != 0) GTEST_SKIP();
  {
    HMODULE exe = LoadLibraryExW(base::Widen(kDist + "Cwvpack.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(exe);
    HRSRC res = FindResourceW(exe, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
    ASSERT_TRUE(res);
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(exe, res)));
    const std::string manifest(bytes, SizeofResource(exe, res));
    FreeLibrary(exe);
    EXPECT_NE(manifest.find(">PerMonitorV2, PerMonitor</dpiAwareness>"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>"),
              std::string::npos)
        << manifest;
  }
  const std::string thread = win32::ThreadDpiAwarenessName();
  std::printf("awareness reported: %s\n", thread.c_str());
  if (thread != "unknown") {
    EXPECT_NE(thread, "unaware");
  }
  ForgetStoredOptions();
  live::LiveWizard w;
  using WindowContextFn = DPI_AWARENESS_CONTEXT(WINAPI*)(HWND);
  using AwarenessFn = DPI_AWARENESS(WINAPI*)(DPI_AWARENESS_CONTEXT);
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  auto window_context = reinterpret_cast<WindowContextFn>(
      reinterpret_cast<void*>(GetProcAddress(user32, "GetWindowDpiAwarenessContext")));
  auto awareness = reinterpret_cast<AwarenessFn>(
      reinterpret_cast<void*>(GetProcAddress(user32, "GetAwarenessFromDpiAwarenessContext")));
  if (window_context && awareness) {
    const DPI_AWARENESS a = awareness(window_context(w.Window()));
    std::printf("window awareness reported: %d\n", static_cast<int>(a));
    EXPECT_NE(a, DPI_AWARENESS_UNAWARE);
  }
}

// WM_DPICHANGED: the window lays itself out for the new DPI in the
// suggested rectangle, with fonts for it, and going back gives exactly the
// layout it had.
TEST(WizardDpi, ADpiChangeLaysOutAgainWithoutDrift) {
  if (DpiAsked() != 0) GTEST_SKIP();
  ForgetStoredOptions();
  live::LiveWizard w;
  HWND window = w.Window();
  const UINT start = win32::DpiForWindow(window);
  RECT before;
  GetWindowRect(window, &before);
  for (UINT dpi : {144u, 192u, 120u, start}) {
    SCOPED_TRACE(std::to_string(dpi) + " DPI");
    const SIZE outer = win32::WindowSizeForClient(layout::ClientSize(dpi), GetWindowLongW(window, GWL_STYLE),
                                                  GetWindowLongW(window, GWL_EXSTYLE), false, dpi);
    RECT suggested{before.left, before.top, before.left + outer.cx, before.top + outer.cy};
    w.OnUi([&] { SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested)); });
    RECT r, client;
    GetWindowRect(window, &r);
    GetClientRect(window, &client);
    EXPECT_EQ(r.left, before.left);
    EXPECT_EQ(r.top, before.top);
    EXPECT_EQ(client.right, win32::ScaleForDpi(473, dpi));
    EXPECT_EQ(client.bottom, win32::ScaleForDpi(279, dpi));
    for (const layout::Control& c : layout::Controls()) {
      if (c.GrowUntil > 0 || c.Id == ids::kImage2) continue;
      const bool has_font = c.Id != ids::kProgress && c.Id != ids::kBrowse;
      HWND control = w.C(c.Id);
      const RECT at = RectIn(control, GetParent(control));
      const layout::Box want = layout::Scaled(c, dpi);
      EXPECT_EQ(at.left, want.Left) << c.Id;
      EXPECT_EQ(at.top, want.Top) << c.Id;
      EXPECT_EQ(at.right - at.left, want.Width) << c.Id;
      // A one-line label may be a pixel taller: as tall as its characters.
      if ((c.Style & SS_TYPEMASK) == SS_LEFTNOWORDWRAP && std::wstring_view(c.Class) == L"STATIC")
        EXPECT_GE(at.bottom - at.top, want.Height) << c.Id;
      else
        EXPECT_EQ(at.bottom - at.top, want.Height) << c.Id;
      if (has_font) {
        EXPECT_EQ(FontHeightOf(control), layout::FontHeight(c.Face, dpi)) << c.Id;
      }
    }
  }
  // Back at the start: the table of the layout test, to the pixel.
  if (start == 96) {
    const RECT next = RectIn(w.C(ids::kNext), window);
    EXPECT_EQ(next.left, 283);
    EXPECT_EQ(next.top, 244);
    const RECT rad2 = RectIn(w.C(ids::kRad2), GetParent(w.C(ids::kRad2)));
    EXPECT_EQ(rad2.left, 16);
    EXPECT_EQ(rad2.top, 44);
    EXPECT_EQ(rad2.bottom - rad2.top, 17);
  }
}

}  // namespace
