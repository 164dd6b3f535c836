#include "imagefinder/win32/uniPixseek.h"

#include <stdexcept>

#include "base/utf.h"
#include "imagefinder/banded_match.h"
#include "imagefinder/finder_io.h"
#include "imagefinder/matching.h"

namespace imagefinder::win32 {
namespace {

constexpr UINT_PTR kTimer1 = 1;
constexpr UINT kTimer1Interval = 10;
constexpr UINT_PTR kTimer2 = 2;
constexpr UINT kTimer2Interval = 60000;

// A single border, not sizable. The window is never shown.
constexpr DWORD kFormStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

}  // namespace

void TfrmImgSearchCWP::RegisterWindowClass(HINSTANCE instance) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kFormClass;
  RegisterClassExW(&wc);
}

TfrmImgSearchCWP::TfrmImgSearchCWP(HINSTANCE instance, const std::vector<std::string>& args) {
  // The stored layout: a 214 by 89 client area; FormCreate replaces it.
  RECT r{0, 0, 214, 89};
  AdjustWindowRectEx(&r, kFormStyle, FALSE, 0);
  // A caller finds the window by its class among the top-level windows and
  // must read "frmImgSearchCPW" from the first moment it finds it. A window
  // made top-level is findable while it is being made, before its first
  // message gives it its caption; so it is made as a message-only window,
  // which nobody finds, and becomes top-level once its caption is there.
  handle_ = CreateWindowExW(0, kFormClass, kFormCaption, kFormStyle, CW_USEDEFAULT, CW_USEDEFAULT, r.right - r.left,
                            r.bottom - r.top, HWND_MESSAGE, nullptr, instance, this);
  if (!handle_) throw std::runtime_error("the window cannot be made");
  SetParent(handle_, nullptr);
  // The lifetime counts from here, not from publication.
  SetTimer(handle_, kTimer2, kTimer2Interval, nullptr);
  FormCreate(args);
}

TfrmImgSearchCWP::~TfrmImgSearchCWP() {
  if (handle_) DestroyWindow(handle_);
}

void TfrmImgSearchCWP::FormCreate(const std::vector<std::string>& args) {
  // Width 0, height 0, top -50, left -50: nowhere, should it ever be shown.
  SetWindowPos(handle_, nullptr, -50, -50, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE);
  const auto request = RequestFromArguments(args);
  if (!request) {
    PostQuitMessage(0);
    return;
  }
  TemplatePath = request->TemplatePath;
  ImagePath = request->ImagePath;
  MethodNo = request->MethodNo;
  ThresholdOffset = request->ThresholdOffset;
  // The matching threads start while the first timer runs down.
  PrepareBandedMatch();
  SetTimer(handle_, kTimer1, kTimer1Interval, nullptr);
}

void TfrmImgSearchCWP::Timer1Timer() {
  // Off before the search, so that it runs once even if it fails. Nothing
  // pumps messages during the search, so it cannot fire again meanwhile.
  KillTimer(handle_, kTimer1);
  if (!TemplatePath.empty() && !ImagePath.empty()) DoImgSearch();
}

void TfrmImgSearchCWP::DoImgSearch() {
  MatchOutputs outputs;  // MatchX … TemplateHeight 0, Found false
  const int32_t score = ImgSearch(TemplatePath, ImagePath, MethodNo, ThresholdOffset, outputs);
  MatchX = outputs.MatchX;
  MatchY = outputs.MatchY;
  TemplateWidth = outputs.TemplateWidth;
  TemplateHeight = outputs.TemplateHeight;
  Found = outputs.Found;
  SetWindowTextW(handle_, base::Widen(ResultLine(score, outputs)).c_str());
}

void TfrmImgSearchCWP::Timer2Timer() {
  KillTimer(handle_, kTimer2);
  PostQuitMessage(0);
}

LRESULT CALLBACK TfrmImgSearchCWP::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* form = reinterpret_cast<TfrmImgSearchCWP*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // No exception may cross the system's code; a failed handler publishes
  // nothing, and the lifetime timer still ends the program.
  try {
    switch (message) {
      case WM_TIMER:
        if (!form) break;
        if (wparam == kTimer1) form->Timer1Timer();
        if (wparam == kTimer2) form->Timer2Timer();
        return 0;
      case WM_DESTROY:
        // Closed from outside: the program ends as when its time is up.
        if (form) {
          form->handle_ = nullptr;
          PostQuitMessage(0);
        }
        return 0;
      case WM_NCDESTROY:
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        break;
      default:
        break;
    }
  } catch (...) {
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

int RunPixseek(HINSTANCE instance, const std::vector<std::string>& args) {
  TfrmImgSearchCWP::RegisterWindowClass(instance);
  TfrmImgSearchCWP form(instance, args);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}

}  // namespace imagefinder::win32
