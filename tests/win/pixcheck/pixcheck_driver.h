#pragma once
// Drives Pixcheck.exe from outside as a person or a peer program would:
// starts it, finds its window, reads its controls' texts, types with real
// keyboard input, and saves screenshots. Fixture images are made here.

#include <windows.h>

#include <chrono>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "tests/unit/image_noise.h"
#include "viewer/texts.h"
#include "viewer/win32/pixcheck_ids.h"
#include "tests/unit/test_support.h"
#include "tests/win/win_harness.h"

namespace pixcheck_test {

using namespace std::chrono_literals;
namespace ids = imagefinder::win32::pixcheck;

inline const std::string kDist = CWV_DIST_DIR;
inline const std::string kPixcheck = kDist + "Pixcheck.exe";
inline const std::string kPixseek = kDist + "Pixseek.exe";
inline const std::string kClass = "TfrmPixcheck";
inline const std::string kSearching = imagefinder::viewer::texts::kSearching;
inline const std::string kDiagnosing = imagefinder::viewer::texts::kDiagnosing;
// How long a state that must come may take on a busy machine (two cores
// loaded beside the tests, 32-bit code under an emulator). Waits end as soon
// as the state is there; this only bounds a failure.
inline constexpr std::chrono::milliseconds kPatience = harness::kPatience;

inline std::string Quote(const std::string& s) { return "\"" + s + "\""; }

inline void WriteImage(const std::string& path, const cv::Mat& image) {
  std::vector<uchar> bytes;
  cv::imencode(path.substr(path.size() - 4), image, bytes);
  testing_support::WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

using testing_support::Noise;

// A running viewer, seen from outside.
struct Viewer {
  harness::Process process;
  HWND window = nullptr;

  HWND Control(int id) const { return GetDlgItem(window, id); }
  std::string Text(int id) const { return harness::TextOf(Control(id)); }
  bool Checked(int id) const { return SendMessageW(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  void SetText(int id, const std::string& text) const {
    const std::wstring w = base::Widen(text);
    SendMessageW(Control(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(w.c_str()));
  }
  void Click(int id) const { PostMessageW(Control(id), BM_CLICK, 0, 0); }
  // The status line says so from the moment a request is made (a field set
  // from outside has made it when SetText returns) until the newest
  // request's outcome is shown; what is shown meanwhile is the previous one.
  bool Searching() const { return Text(ids::kStatus).rfind(kSearching, 0) == 0; }
  // After the verdict, while the cures (the scaling sweep, a cut's
  // enlargement) are worked out.
  bool Diagnosing() const { return Text(ids::kStatus) == kDiagnosing; }
  // What is shown answers the newest request, and the result line is line
  // (the cures may still follow).
  bool Shows(const std::string& line, std::chrono::milliseconds timeout = kPatience) const {
    return harness::WaitUntil([&] { return !Searching() && Text(ids::kResult) == line; }, timeout);
  }
  // Settled on whatever result, the cures included.
  bool Settled(std::chrono::milliseconds timeout = kPatience) const {
    return harness::WaitUntil([&] { return !Searching() && !Diagnosing(); }, timeout);
  }
  void Close() {
    if (window && IsWindow(window)) PostMessageW(window, WM_CLOSE, 0, 0);
    process.Wait(kPatience);
  }
};

// Presses the button and saves through the dialog it opens, under the path:
// the file name box is the combo box of the dialog's newer layout or the
// plain edit box of the older one, whichever shows; the name goes in until
// the box holds it (a busy dialog may put its own suggested name there
// after the first try).
inline void SaveAs(const Viewer& v, int button, const std::string& path) {
  v.Click(button);
  const auto dialog = harness::WaitForWindow("#32770", v.process.Pid(), kPatience);
  ASSERT_TRUE(dialog);
  HWND name = nullptr;
  ASSERT_TRUE(harness::WaitUntil(
      [&] {
        for (int id : {0x47c, 0x480}) {
          HWND c = GetDlgItem(dialog, id);
          if (c && IsWindowVisible(c)) name = c;
        }
        return name != nullptr && IsWindowVisible(dialog);
      },
      kPatience));
  const std::wstring wide = base::Widen(path);
  ASSERT_TRUE(harness::WaitUntil(
      [&] {
        if (harness::TextOf(name) == path) return true;
        SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
        return false;
      },
      kPatience))
      << harness::TextOf(name);
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
}

inline Viewer StartViewer(const std::string& args) {
  Viewer v{harness::Start(kPixcheck, args), nullptr};
  if (v.process.Handle()) v.window = harness::WaitForWindow(kClass, v.process.Pid(), kPatience);
  if (v.window) harness::WaitUntil([&] { return IsWindowVisible(v.window) != FALSE; }, kPatience);
  return v;
}

// A test of the viewer with its own folder for images, and no stored
// settings before or after it. Args: the command line for two images of
// that folder, a method and T.
class ViewerTest : public ::testing::Test {
 protected:
  static constexpr wchar_t kSettingsKey[] = L"Software\\Velmora\\Cwvpack\\Pixcheck";
  void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey); }
  void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey); }
  std::string F(const std::string& name) const { return dir_.File(name); }
  std::string Args(const std::string& templ, const std::string& image, int method, int t = 0) const {
    return Quote(F(templ)) + " " + Quote(F(image)) + " " + std::to_string(method) + " " + std::to_string(t);
  }
  testing_support::TempDir dir_;
};

// Pixseek.exe beside the running viewer, as the viewer names it in the
// command it copies (the system's spelling of the folder).
inline std::string PixseekBeside(const Viewer& v) {
  std::wstring path(32768, L'\0');
  DWORD n = static_cast<DWORD>(path.size());
  if (!QueryFullProcessImageNameW(v.process.Handle(), 0, path.data(), &n)) return {};
  path.resize(n);
  path.resize(path.find_last_of(L"\\/") + 1);
  return base::Narrow(path) + "Pixseek.exe";
}

// Pixseek's line for the arguments, read from its caption as a player does.
inline std::string PixseekLine(const std::string& args) {
  harness::Process p = harness::Start(kPixseek, args);
  HWND w = harness::WaitForWindow("TfrmImgSearchCWP", p.Pid(), kPatience);
  std::string line;
  harness::WaitUntil(
      [&] {
        line = w ? harness::TextOf(w) : "";
        return !line.empty() && line != "frmImgSearchCPW";
      },
      kPatience);
  return line;
}

// Real keyboard input to whatever has the focus.
inline void PressKey(WORD vk) {
  INPUT in[2]{};
  in[0].type = in[1].type = INPUT_KEYBOARD;
  in[0].ki.wVk = in[1].ki.wVk = vk;
  in[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, in, sizeof(INPUT));
  Sleep(30);
}

inline void TypeText(const std::string& text) {
  for (wchar_t c : base::Widen(text)) {
    INPUT in[2]{};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wScan = in[1].ki.wScan = c;
    in[0].ki.dwFlags = KEYEVENTF_UNICODE;
    in[1].ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof(INPUT));
    Sleep(30);
  }
}

// A real mouse click at the centre of a window.
inline void ClickAt(HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  INPUT in[3]{};
  for (auto& i : in) i.type = INPUT_MOUSE;
  in[0].mi.dx = x * 65535 / (sw - 1);
  in[0].mi.dy = y * 65535 / (sh - 1);
  in[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  in[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  in[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(3, in, sizeof(INPUT));
  Sleep(100);
}

inline std::string ClipboardText() {
  std::string text;
  // Another program may hold the clipboard open for a moment.
  if (!harness::WaitUntil([] { return OpenClipboard(nullptr) != FALSE; }, kPatience)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = base::Narrow(p);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

// The screen's pixels of a control: some dark ones (text, greyed text, a
// picture, a shadow) once it has painted itself.
inline bool Painted(HWND c) {
  RECT r;
  GetWindowRect(c, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  int dark = 0;
  for (int y = 2; y < h - 2; ++y)
    for (int x = 2; x < w - 2; ++x) {
      const COLORREF p = GetPixel(mem, x, y);
      if (GetRValue(p) + GetGValue(p) + GetBValue(p) < 3 * 150) ++dark;  // text, greyed text, a picture
    }
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return dark > 3;
}

// The window as the screen shows it now, as an image (BGR).
inline cv::Mat Grab(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  GdiFlush();
  cv::Mat bgra(h, w, CV_8UC4, bits), bgr;
  cv::cvtColor(bgra, bgr, cv::COLOR_BGRA2BGR);
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return bgr;
}

// The part of a grab of the window that a control covers.
inline cv::Mat PartOf(const cv::Mat& grab, HWND window, HWND control) {
  RECT w, c;
  GetWindowRect(window, &w);
  GetWindowRect(control, &c);
  const cv::Rect r = cv::Rect(c.left - w.left, c.top - w.top, c.right - c.left, c.bottom - c.top) &
                     cv::Rect(0, 0, grab.cols, grab.rows);
  return grab(r);
}

// Black (not greyed) text in a control: pixels darker than any grey text.
inline int DarkPixels(const cv::Mat& grab, HWND window, HWND control) {
  cv::Mat part = PartOf(grab, window, control), dark;
  // Inside its border only.
  if (part.cols > 6 && part.rows > 6) part = part(cv::Rect(3, 3, part.cols - 6, part.rows - 6));
  cv::inRange(part, cv::Scalar(0, 0, 0), cv::Scalar(70, 70, 70), dark);
  return cv::countNonZero(dark);
}

// How many colours a control shows: a noise picture brings hundreds, text
// and a plain face a few dozen at most.
inline int Colours(const cv::Mat& grab, HWND window, HWND control) {
  const cv::Mat part = PartOf(grab, window, control);
  std::set<uint32_t> seen;
  for (int y = 0; y < part.rows; ++y)
    for (int x = 0; x < part.cols; ++x) {
      const cv::Vec3b p = part.at<cv::Vec3b>(y, x);
      seen.insert(uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]);
    }
  return static_cast<int>(seen.size());
}

// The window whose keyboard focus the window's thread holds.
inline HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

// A screenshot of the window in build/windows/screenshots, for people to look at.
inline void SaveScreenshot(HWND window, const std::string& name) {
  harness::SaveScreenshot(window, kDist + "../screenshots/", name, 400);
}

// The X server's own picture of its screen: with_x_screenshots.sh, beside
// the test, takes it once asked (a file <shot>.take) and gives it the name
// shot when it is whole. Empty when none comes within the patience.
inline cv::Mat XScreenPicture(const wchar_t* shot) {
  const std::string path = base::Narrow(shot);
  DeleteFileW(shot);
  testing_support::WriteFile(path + ".take", "");
  if (!harness::WaitUntil([&] { return GetFileAttributesW(shot) != INVALID_FILE_ATTRIBUTES; }, kPatience)) return {};
  return cv::imread(path, cv::IMREAD_COLOR);
}

}  // namespace pixcheck_test
