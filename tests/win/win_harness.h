#pragma once
// Drives Windows programs as a user or a peer would: starts them, finds their
// windows by class, reads captions and control texts, answers message boxes.
// Header-only; used by the integration tests that run under Wine.

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/utf.h"

namespace harness {

using namespace std::chrono_literals;

// How long a test waits for a state it expects, the same for every suite:
// long enough for a machine that emulates 32-bit code and runs other work
// beside, as it is spent only when something is wrong.
inline constexpr std::chrono::milliseconds kPatience = std::chrono::minutes(3);

// Polls pred every 20 ms until it holds or timeout passes.
inline bool WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (pred()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(20ms);
  }
}

// A started program; killed on destruction if still running.
class Process {
 public:
  Process() = default;
  Process(HANDLE process, DWORD pid) : handle_(process), pid_(pid) {}
  Process(Process&& o) noexcept : handle_(std::exchange(o.handle_, nullptr)), pid_(o.pid_) {}
  Process& operator=(Process&& o) noexcept {
    Close();
    handle_ = std::exchange(o.handle_, nullptr);
    pid_ = o.pid_;
    return *this;
  }
  ~Process() { Close(); }

  DWORD Pid() const { return pid_; }
  HANDLE Handle() const { return handle_; }
  bool Running() const { return handle_ && WaitForSingleObject(handle_, 0) == WAIT_TIMEOUT; }
  // The exit code, or nothing when the program is still running after timeout.
  std::optional<DWORD> Wait(std::chrono::milliseconds timeout) const {
    if (WaitForSingleObject(handle_, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(handle_, &code);
    return code;
  }
  // Ends the program and waits until it has ended: nothing of it writes
  // after this returns.
  void Kill() {
    if (Running()) {
      TerminateProcess(handle_, 99);
      WaitForSingleObject(handle_, 120000);
    }
  }
  // Stops every thread of the program where it is, so that what it has done
  // so far can be judged while it does no more; false when that fails.
  bool Freeze() const {
    using SuspendFn = LONG(NTAPI*)(HANDLE);
    static const auto suspend =
        reinterpret_cast<SuspendFn>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtSuspendProcess")));
    return suspend && handle_ && suspend(handle_) >= 0;
  }

 private:
  void Close() {
    if (handle_) {
      Kill();
      CloseHandle(handle_);
      handle_ = nullptr;
    }
  }
  HANDLE handle_ = nullptr;
  DWORD pid_ = 0;
};

// Starts exe with the command line tail args (already quoted as needed).
inline Process Start(const std::string& exe, const std::string& args, const std::string& cwd = {}) {
  std::wstring cmd = L"\"" + base::Widen(exe) + L"\"";
  if (!args.empty()) cmd += L" " + base::Widen(args);
  std::wstring wcwd = base::Widen(cwd);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, cwd.empty() ? nullptr : wcwd.c_str(),
                      &si, &pi))
    return Process();
  CloseHandle(pi.hThread);
  return Process(pi.hProcess, pi.dwProcessId);
}

inline std::string ClassOf(HWND w) {
  wchar_t buf[256];
  int n = GetClassNameW(w, buf, 256);
  return base::Narrow(std::wstring(buf, n > 0 ? n : 0));
}

// The text of a window, asked of the window itself: for a control of
// another process GetWindowText gives only the name it was created with, not
// what an edit box holds now. A window too busy to answer (a loaded machine,
// a window in the middle of its work) is asked again until it answers: an
// unanswered question is not an empty text. Empty only when the window is
// gone or has not answered in three minutes.
inline std::string TextOf(HWND w) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(3);
  auto ask = [&](UINT message, WPARAM wparam, LPARAM lparam, DWORD_PTR* answer) {
    while (IsWindow(w)) {
      if (SendMessageTimeoutW(w, message, wparam, lparam, SMTO_NORMAL, 5000, answer)) return true;
      if (std::chrono::steady_clock::now() > end) return false;
    }
    return false;
  };
  // The text may change between asking its length and reading it (a caption
  // being published), so the buffer has room to spare and grows when full.
  DWORD_PTR length = 0;
  if (!ask(WM_GETTEXTLENGTH, 0, 0, &length)) return {};
  for (size_t size = std::max<size_t>(256, 2 * (static_cast<size_t>(length) + 1));; size *= 2) {
    std::wstring s(size, L'\0');
    DWORD_PTR n = 0;
    if (!ask(WM_GETTEXT, size, reinterpret_cast<LPARAM>(s.data()), &n)) return {};
    if (n + 1 < size) {
      s.resize(static_cast<size_t>(n));
      return base::Narrow(s);
    }
  }
}

// A top-level window's caption as another program reads it (a player
// reading Pixseek's verdict): from the system's copy, without asking the
// window, so that a window busy with its work still answers at once and a
// read never comes back empty for want of an answer.
inline std::string CaptionOf(HWND w) {
  for (int size = 256;; size *= 2) {
    std::wstring s(static_cast<size_t>(size), L'\0');
    const int n = GetWindowTextW(w, s.data(), size);
    if (n + 1 < size) {
      s.resize(static_cast<size_t>(n > 0 ? n : 0));
      return base::Narrow(s);
    }
  }
}

// While it lives, a copy of this test program started by the test runs as
// a program of its own: it writes no report over this program's and runs
// the cases its filter names, not this part's share of a split suite.
class ForACopyOfThisProgram {
 public:
  ForACopyOfThisProgram() {
    for (const wchar_t* name : kNames) {
      wchar_t value[2048] = {};
      const DWORD n = GetEnvironmentVariableW(name, value, 2048);
      saved_.push_back(n > 0 && n < 2048 ? std::optional<std::wstring>(value) : std::nullopt);
      SetEnvironmentVariableW(name, nullptr);
    }
  }
  ~ForACopyOfThisProgram() {
    for (size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i]) SetEnvironmentVariableW(kNames[i], saved_[i]->c_str());
    }
  }
  ForACopyOfThisProgram(const ForACopyOfThisProgram&) = delete;
  ForACopyOfThisProgram& operator=(const ForACopyOfThisProgram&) = delete;

 private:
  static constexpr const wchar_t* kNames[] = {L"GTEST_OUTPUT", L"GTEST_TOTAL_SHARDS", L"GTEST_SHARD_INDEX"};
  std::vector<std::optional<std::wstring>> saved_;
};

struct TopWindowSearch {
  std::string cls;
  DWORD pid;
  std::vector<HWND> found;
};

// EnumWindows needs a function of the system's calling convention, which a
// lambda does not convert to on 32-bit Windows.
inline BOOL CALLBACK CollectTopWindow(HWND w, LPARAM lp) {
  auto* c = reinterpret_cast<TopWindowSearch*>(lp);
  DWORD owner = 0;
  GetWindowThreadProcessId(w, &owner);
  if ((c->pid == 0 || owner == c->pid) && (c->cls.empty() || ClassOf(w) == c->cls)) c->found.push_back(w);
  return TRUE;
}

// Top-level windows of class cls (any class when empty) that belong to pid
// (any process when 0).
inline std::vector<HWND> TopWindows(const std::string& cls, DWORD pid = 0) {
  TopWindowSearch search{cls, pid, {}};
  EnumWindows(CollectTopWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

inline HWND WaitForWindow(const std::string& cls, DWORD pid, std::chrono::milliseconds timeout = harness::kPatience) {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        auto all = TopWindows(cls, pid);
        found = all.empty() ? nullptr : all.front();
        return found != nullptr;
      },
      timeout);
  return found;
}

// A message box seen from outside: its caption, its text and its buttons.
struct MessageBoxView {
  HWND window = nullptr;
  std::string caption;
  std::string text;
  std::vector<std::pair<int, std::string>> buttons;  // control id, label
};

inline MessageBoxView ReadMessageBox(HWND box) {
  MessageBoxView v;
  v.window = box;
  v.caption = TextOf(box);
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    const std::string cls = ClassOf(child);
    if (cls == "Button") {
      v.buttons.emplace_back(GetDlgCtrlID(child), TextOf(child));
    } else if (cls == "Static" && GetDlgCtrlID(child) == 0xFFFF) {
      v.text = TextOf(child);
    }
  }
  return v;
}

// Waits for a message box (class #32770) of process pid.
inline std::optional<MessageBoxView> WaitForMessageBox(DWORD pid, std::chrono::milliseconds timeout = harness::kPatience) {
  HWND box = WaitForWindow("#32770", pid, timeout);
  if (!box) return std::nullopt;
  // The box shows once it has its text and buttons.
  WaitUntil([&] { return IsWindowVisible(box) && GetDlgItem(box, 0xFFFF) != nullptr; }, harness::kPatience);
  return ReadMessageBox(box);
}

// Presses a button (IDOK, IDYES, IDNO …) of a message box.
inline bool PressButton(HWND box, int id) {
  HWND button = GetDlgItem(box, id);
  if (!button) return false;
  PostMessageW(button, BM_CLICK, 0, 0);
  return true;
}

// The folder of the test program, ending with a separator.
inline std::string OwnFolder() {
  wchar_t buf[MAX_PATH * 4];
  DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH * 4);
  std::wstring p(buf, n);
  return base::Narrow(p.substr(0, p.find_last_of(L"\\/") + 1));
}

// Handles every message waiting for this thread's windows.
inline void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// What the shell posts with WM_DROPFILES: a DROPFILES block with the names.
// The receiver frees it (DragFinish).
inline HDROP MakeDrop(const std::vector<std::string>& paths) {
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
  std::memcpy(reinterpret_cast<char*>(df) + sizeof(DROPFILES), names.data(), names.size() * sizeof(wchar_t));
  GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

// Saves the window as it shows on the screen, after settle_ms for it to
// paint, as the 24-bit BMP folder + name + ".bmp" (the test script turns
// these into PNG).
inline void SaveScreenshot(HWND window, const std::string& folder, const std::string& name, DWORD settle_ms) {
  CreateDirectoryW(base::Widen(folder).c_str(), nullptr);
  Sleep(settle_ms);
  RECT r;
  GetWindowRect(window, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  GdiFlush();
  const DWORD stride = (w * 3 + 3) & ~3;
  BITMAPFILEHEADER fh{};
  fh.bfType = 0x4D42;
  fh.bfOffBits = sizeof fh + sizeof bi.bmiHeader;
  fh.bfSize = fh.bfOffBits + stride * h;
  std::ofstream out(base::PathFromUtf8(folder + name + ".bmp"), std::ios::binary);
  out.write(reinterpret_cast<const char*>(&fh), sizeof fh);
  out.write(reinterpret_cast<const char*>(&bi.bmiHeader), sizeof bi.bmiHeader);
  out.write(static_cast<const char*>(bits), stride * h);
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
}

// Sets the display scaling that programs started from now on are laid out
// for (Wine reads LogPixels when a process starts), and puts back what was
// there when it goes. The test runs its programs one after another, so one
// scaling at a time holds for the whole prefix.
class ScopedLogPixels {
 public:
  explicit ScopedLogPixels(DWORD dpi) {
    for (Key& k : keys_) {
      DWORD size = sizeof k.old;
      k.had = RegGetValueW(k.root, k.path, L"LogPixels", RRF_RT_REG_DWORD, nullptr, &k.old, &size) == ERROR_SUCCESS;
      Write(k, dpi);
    }
  }
  ~ScopedLogPixels() {
    for (Key& k : keys_) {
      if (k.had) {
        Write(k, k.old);
      } else {
        RegDeleteKeyValueW(k.root, k.path, L"LogPixels");
      }
    }
  }
  ScopedLogPixels(const ScopedLogPixels&) = delete;
  ScopedLogPixels& operator=(const ScopedLogPixels&) = delete;

 private:
  struct Key {
    HKEY root;
    const wchar_t* path;
    DWORD old = 0;
    bool had = false;
  };
  static void Write(const Key& k, DWORD dpi) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(k.root, k.path, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) == ERROR_SUCCESS) {
      RegSetValueExW(key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi);
      RegCloseKey(key);
    }
  }
  Key keys_[2] = {{HKEY_CURRENT_USER, L"Control Panel\\Desktop"},
                  {HKEY_CURRENT_CONFIG, L"Software\\Fonts"}};
};

}  // namespace harness
