#include "converter/win32/application.h"

#include "base/utf.h"

namespace win32 {
namespace {

constexpr wchar_t kClassName[] = L"CwvpackApplication";

Application* Self(HWND window) { return reinterpret_cast<Application*>(GetWindowLongPtrW(window, GWLP_USERDATA)); }

}  // namespace

Application::Application(HINSTANCE instance, const std::string& title, bool with_window)
    : instance_(instance), title_(title) {
  if (!with_window) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kClassName;
  RegisterClassExW(&wc);
  // A captioned window of no size in the middle of the screen: it has a
  // taskbar button but nothing to see.
  const int x = GetSystemMetrics(SM_CXSCREEN) / 2;
  const int y = GetSystemMetrics(SM_CYSCREEN) / 2;
  SetLastError(0);
  window_.Reset(CreateWindowExW(0, kClassName, base::Widen(title).c_str(),
                                WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPSIBLINGS, x, y, 0, 0,
                                nullptr, nullptr, instance, nullptr));
  if (!window_) {
    creation_error_ = GetLastError();
    return;
  }
  SetWindowLongPtrW(window_.Get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

void Application::SetTitle(const std::string& title) {
  title_ = title;
  if (window_) SetWindowTextW(window_.Get(), base::Widen(title).c_str());
}

void Application::Terminate(int exit_code) {
  if (terminated_) return;
  terminated_ = true;
  exit_code_ = exit_code;
  PostQuitMessage(exit_code);
}

int Application::Run() {
  if (!terminated_) {
    ShowWindow(window_.Get(), SW_SHOWNOACTIVATE);
    ShowWindow(main_, SW_SHOW);
    SetForegroundWindow(main_);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      if (!IsDialogMessageW(main_, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    }
  }
  return exit_code_;
}

LRESULT CALLBACK Application::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  Application* self = Self(window);
  switch (message) {
    case WM_ACTIVATE:
      // The taskbar button activates this window; the wizard (or the box it
      // shows) takes the activation.
      if (LOWORD(wparam) != WA_INACTIVE && self && self->main_ && IsWindowVisible(self->main_)) {
        SetActiveWindow(GetLastActivePopup(self->main_));
        return 0;
      }
      break;
    case WM_CLOSE:
      // Closing from the taskbar closes the wizard, with its closing handlers.
      if (self && self->main_) PostMessageW(self->main_, WM_CLOSE, 0, 0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace win32
