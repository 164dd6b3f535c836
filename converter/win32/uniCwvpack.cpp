#include "converter/win32/uniCwvpack.h"

#include "base/utf.h"

namespace win32 {
namespace {

constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
constexpr int kClientWidth = 473;
constexpr int kClientHeight = 279;
// "Weavepacker Pro　Version9.0", with an ideographic space.
constexpr char kCaption[] = "Weavepacker Pro\u3000Version9.0";

size_t Index(converter::OptionControl control) { return static_cast<size_t>(control); }

}  // namespace

TfrmCwvpack::TfrmCwvpack(Application& app)
    : app_(app),
      boxes_([this] { return handle_; }, [this] { return app_.Title(); }),
      options_(std::string(converter::kOptionsKey)),
      system_(app, [this] { return handle_; }),
      run_(*this, boxes_, options_, system_, Blowfish1) {
  title_ = std::string(converter::kTitleStep0);
}

TfrmCwvpack::~TfrmCwvpack() {
  if (handle_) DestroyWindow(handle_);
}

void TfrmCwvpack::Create(const std::vector<std::string>& args) {
  const std::wstring cls = base::Widen(converter::kWindowClass);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = app_.Instance();
  wc.hIcon = LoadIconW(app_.Instance(), MAKEINTRESOURCEW(1));
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = cls.c_str();
  RegisterClassExW(&wc);

  RECT r{0, 0, kClientWidth, kClientHeight};
  AdjustWindowRectEx(&r, kStyle, FALSE, kExStyle);
  handle_ = CreateWindowExW(kExStyle, cls.c_str(), base::Widen(kCaption).c_str(), kStyle, 0, 0, r.right - r.left,
                            r.bottom - r.top, app_.Handle(), nullptr, app_.Instance(), this);
  app_.SetMainWindow(handle_);
  Handler([&] { run_.FormCreate(args); });
}

void TfrmCwvpack::Handler(const std::function<void()>& handler) { converter::ShowErrors(boxes_, handler); }

LRESULT CALLBACK TfrmCwvpack::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<TfrmCwvpack*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    self->handle_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  if (auto* self = reinterpret_cast<TfrmCwvpack*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
    return self->HandleMessage(message, wparam, lparam);
  return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT TfrmCwvpack::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CLOSE:
      Handler([this] {
        if (run_.FormCloseQuery()) {
          run_.FormClose();
          DestroyWindow(handle_);
        }
      });
      return 0;
    case WM_QUERYENDSESSION:
      Handler([this] { run_.FormCloseQuery(); });
      return TRUE;
    case WM_DESTROY:
      // The wizard is the main window: the program ends with it (exit code
      // 0, unless an unattended run has already set its own).
      app_.Terminate(0);
      break;
    case WM_NCDESTROY:
      SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
      handle_ = nullptr;
      break;
    default:
      break;
  }
  return DefWindowProcW(handle_, message, wparam, lparam);
}

// --- WizardView ---------------------------------------------------------------

void TfrmCwvpack::ShowPage(int page) { page_ = page; }

void TfrmCwvpack::SetTitle(const std::string& text) { title_ = text; }

void TfrmCwvpack::SetBackEnabled(bool enabled) { back_enabled_ = enabled; }

void TfrmCwvpack::SetNextEnabled(bool enabled) { next_enabled_ = enabled; }

void TfrmCwvpack::SetProgress(int position) { progress_ = position; }

std::string TfrmCwvpack::SettingsPathText() const { return settings_path_; }

void TfrmCwvpack::SetSettingsPathText(const std::string& text) {
  settings_path_ = text;
  SetNextEnabled(!text.empty());  // the Next rule of the path field
}

std::string TfrmCwvpack::ExecutableNameText() const { return executable_name_; }

void TfrmCwvpack::SetExecutableNameText(const std::string& text) { executable_name_ = text; }

void TfrmCwvpack::SetOutputPathText(const std::string& text) { output_path_ = text; }

bool TfrmCwvpack::OptionState(converter::OptionControl control) const { return options_state_[Index(control)]; }

void TfrmCwvpack::SetOptionState(converter::OptionControl control, bool on) {
  using converter::OptionControl;
  options_state_[Index(control)] = on;
  // Radio buttons: selecting one clears the other.
  if (on && control == OptionControl::Rad1) options_state_[Index(OptionControl::Rad2)] = false;
  if (on && control == OptionControl::Rad2) options_state_[Index(OptionControl::Rad1)] = false;
}

void TfrmCwvpack::ApplyVisibilityRule() {
  using converter::OptionControl;
  if (OptionState(OptionControl::Rad1)) {
    for (auto c : {OptionControl::Douji, OptionControl::EndClose, OptionControl::HotClose}) SetOptionState(c, true);
    check_boxes_enabled_ = false;
  } else {
    check_boxes_enabled_ = true;
  }
}

converter::WindowRect TfrmCwvpack::WindowBounds() const {
  RECT r{};
  GetWindowRect(handle_, &r);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void TfrmCwvpack::SetWindowBounds(const converter::WindowRect& b) {
  SetWindowPos(handle_, nullptr, b.Left, b.Top, b.Width, b.Height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TfrmCwvpack::SetWindowCaption(const std::string& text) { SetWindowTextW(handle_, base::Widen(text).c_str()); }

}  // namespace win32
