#pragma once
// The wizard window run inside the test program, on a thread of its own with
// the program's message loop (Application::Run), and real input for it.
//
// A test drives the window from its own thread with SendInput, as a user's
// mouse and keyboard would, and reads in the window's own process what only
// that process can see: the focus, the default button, fonts, colours,
// tooltips. The converter runs as it does in Cwvpack.exe; its program folder
// is the test program's folder, where the build puts the player stubs, the
// key-phrase setting and the help file.

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "base/utf.h"
#include "converter/win32/application.h"
#include "converter/win32/control_ids.h"
#include "converter/win32/uniCwvpack.h"
#include "real_input.h"
#include "win_harness.h"

namespace live {

using namespace std::chrono_literals;

// --- The window in this process ------------------------------------------------

class LiveWizard {
 public:
  LiveWizard() {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    std::promise<void> ready;
    auto started = ready.get_future();
    thread_ = std::thread([this, &ready] {
      thread_id_ = GetCurrentThreadId();
      invoker_ = MakeInvoker();
      HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, SeeSentinel, nullptr, GetCurrentThreadId());
      win32::Application app(GetModuleHandleW(nullptr), "Weavepacker Pro");
      win32::TfrmCwvpack form(app);
      form.Create({"wizard_tests.exe"});
      form_ = &form;
      window_ = form.Handle();
      ready.set_value();
      app.Run();
      form_ = nullptr;
      DestroyWindow(invoker_);
      invoker_ = nullptr;
      UnhookWindowsHookEx(hook);
    });
    started.wait();
    // Shown, in front, and with the focus on a control.
    harness::WaitUntil(
        [&] { return IsWindowVisible(window_) && GetForegroundWindow() == window_ && Focus() != nullptr; }, harness::kPatience);
  }
  ~LiveWizard() {
    if (IsWindow(window_)) PostMessageW(window_, WM_CLOSE, 0, 0);
    thread_.join();
  }
  LiveWizard(const LiveWizard&) = delete;
  LiveWizard& operator=(const LiveWizard&) = delete;

  HWND Window() const { return window_; }
  bool Closed() const { return !IsWindow(window_); }

  // Runs f on the window's thread and waits for it.
  void OnUi(const std::function<void()>& f) {
    SendMessageW(invoker_, WM_APP, 0, reinterpret_cast<LPARAM>(&f));
  }
  win32::TfrmCwvpack& Form() { return *form_; }

  // A control by its id, on any page.
  HWND C(int id) const {
    if (HWND c = GetDlgItem(window_, id)) return c;
    for (int p = 0; p < 4; ++p)
      if (HWND c = GetDlgItem(GetDlgItem(window_, win32::ids::kPage0 + p), id)) return c;
    return nullptr;
  }
  // The window with the keyboard focus on the window's thread.
  HWND Focus() const {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(thread_id_, &info)) return nullptr;
    return info.hwndFocus;
  }
  int FocusId() const {
    HWND f = Focus();
    return f ? GetDlgCtrlID(f) : 0;
  }
  int VisiblePage() const {
    for (int p = 0; p < 4; ++p)
      if (IsWindowVisible(GetDlgItem(window_, win32::ids::kPage0 + p))) return p;
    return -1;
  }
  bool WaitForPage(int page) const {
    return harness::WaitUntil([&] { return VisiblePage() == page; }, harness::kPatience);
  }
  bool WaitForFocus(int id) const {
    return harness::WaitUntil([&] { return FocusId() == id; }, harness::kPatience);
  }
  std::string Text(int id) const { return harness::TextOf(C(id)); }
  bool Enabled(int id) const { return IsWindowEnabled(C(id)) != FALSE; }
  // True when the button looks like the default button.
  bool LooksDefault(int id) const { return (GetWindowLongW(C(id), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON; }

  // Waits until the window's thread has taken all input sent so far: a key
  // that nothing uses is sent after it, and its arrival is seen by a hook on
  // that thread. Input arrives in order.
  bool Settle() const {
    const int before = Sentinels();
    Press(VK_F24);
    const bool arrived = harness::WaitUntil([&] { return Sentinels() > before; }, harness::kPatience);
    DWORD_PTR ignored;
    SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &ignored);
    return arrived;
  }

 private:
  static std::atomic<int>& SentinelCount() {
    static std::atomic<int> count{0};
    return count;
  }
  static int Sentinels() { return SentinelCount().load(); }
  static LRESULT CALLBACK SeeSentinel(int code, WPARAM wp, LPARAM lp) {
    const MSG* msg = reinterpret_cast<const MSG*>(lp);
    if (code == HC_ACTION && wp == PM_REMOVE && msg->message == WM_KEYUP && msg->wParam == VK_F24) ++SentinelCount();
    return CallNextHookEx(nullptr, code, wp, lp);
  }
  static LRESULT CALLBACK InvokerProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_APP) {
      (*reinterpret_cast<const std::function<void()>*>(lp))();
      return 0;
    }
    return DefWindowProcW(w, msg, wp, lp);
  }
  static HWND MakeInvoker() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = InvokerProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"CwvTestInvoker";
    RegisterClassW(&wc);
    return CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  }

  std::thread thread_;
  std::atomic<DWORD> thread_id_{0};
  HWND invoker_ = nullptr;
  HWND window_ = nullptr;
  win32::TfrmCwvpack* form_ = nullptr;
};

}  // namespace live
