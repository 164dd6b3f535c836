#include "converter/win32/uniCwvpack.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <windowsx.h>

#include "base/utf.h"
#include "base/win32/dpi.h"
#include "converter/texts.h"
#include "converter/win32/control_ids.h"
#include "converter/win32/path_ellipsis.h"
#include "converter/win32/resource.h"
#include "converter/win32/wizard_layout.h"
#include "converter/win32/wizard_window.h"

using converter::OptionControl;
namespace layout = win32::wizard_layout;

namespace win32 {

using namespace wizard_window;

namespace {

constexpr wchar_t kPageClass[] = L"TCwvpackPage";
// Puts the focus on the first control of the page once the window shows.
constexpr UINT kFocusPathField = WM_APP + 1;

// The open-file dialog's filter: pairs of description and pattern, each
// ended by a NUL, the list ended by another.
const std::wstring& OpenFilter() {
  static const std::wstring filter = [] {
    std::wstring f;
    for (const char* part : {converter::kSettingsFilter, "*.cwv", converter::kUacSettingsFilter, "*.cwvu"}) {
      f += base::Widen(part);
      f.push_back(L'\0');
    }
    f.push_back(L'\0');
    return f;
  }();
  return filter;
}

std::string WindowTextOf(HWND w) { return base::Narrow(WideTextOf(w)); }

}  // namespace

std::wstring wizard_window::WideTextOf(HWND w) {
  int n = GetWindowTextLengthW(w);
  std::wstring s(static_cast<size_t>(n) + 1, L'\0');
  n = GetWindowTextW(w, s.data(), n + 1);
  s.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return s;
}

TfrmCwvpack::TfrmCwvpack(Application& app)
    : app_(app),
      boxes_([this] { return handle_; }, [this] { return app_.Title(); }),
      options_(std::string(converter::kOptionsKey)),
      system_(app, [this] { return handle_; }),
      run_(*this, boxes_, options_, system_, Blowfish1) {}

TfrmCwvpack::~TfrmCwvpack() {
  if (handle_) DestroyWindow(handle_);
}

void TfrmCwvpack::Create(const std::vector<std::string>& args) {
  HINSTANCE instance = app_.Instance();
  const std::wstring cls = base::Widen(converter::kWindowClass);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = WindowProc;
  // A dialog box of the system's dialog manager, which keeps the focus, the
  // default button and the keyboard interface (IsDialogMessage) as in every
  // other dialog: its default procedure is DefDlgProcW, which needs the
  // dialog's extra bytes.
  wc.cbWndExtra = DLGWINDOWEXTRA;
  wc.hInstance = instance;
  // No icon: the caption shows none; the application window, which carries
  // the taskbar button, has the program icon.
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = cls.c_str();
  RegisterClassExW(&wc);

  WNDCLASSEXW pc{};
  pc.cbSize = sizeof pc;
  pc.lpfnWndProc = PageProc;
  pc.hInstance = instance;
  pc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  pc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  pc.lpszClassName = kPageClass;
  RegisterClassExW(&pc);

  white_brush_.Reset(CreateSolidBrush(kWhite));
  const int banner_ids[] = {IDB_BANNER, IDB_BANNER150, IDB_BANNER200};
  for (int i = 0; i < 3; ++i)
    banners_[i].Bitmap.Reset(
        LoadImageW(instance, MAKEINTRESOURCEW(banner_ids[i]), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));

  // A dialog frame with only a close box and no icon in the caption, owned by
  // the application window, which carries the taskbar button. The outer size
  // follows from the client area, laid out for the DPI of the primary
  // monitor, where the window is created.
  dpi_ = SystemDpi();
  const SIZE outer = WindowSizeForClient(layout::ClientSize(dpi_), kStyle, kExStyle, false, dpi_);
  handle_ = CreateWindowExW(kExStyle, cls.c_str(), base::Widen(converter::kWizardCaption).c_str(), kStyle, 0, 0,
                            outer.cx, outer.cy, app_.Handle(), nullptr, instance, this);
  app_.SetMainWindow(handle_);
  DragAcceptFiles(handle_, TRUE);
  dpi_ = DpiForWindow(handle_);
  CreateDpiResources();
  SetClientSize();
  CreateControls();
  // Enter presses Next unless the focus is on another push button.
  SendMessageW(handle_, DM_SETDEFID, ids::kNext, 0);
  Handler([&] { run_.FormCreate(args); });
  SetWindowTextW(Control(ids::kLabel1), base::Widen(converter::kWelcomeText).c_str());
  FitLabelHeights();
  // The stored or centred position, fitted to today's screens.
  PlaceOnScreen();
}

void TfrmCwvpack::Handler(const std::function<void()>& handler) { run_.ReportErrors(handler); }

// --- Building the window ---------------------------------------------------

HWND TfrmCwvpack::AddControl(HWND parent, const layout::Control& c) {
  const layout::Box b = layout::Scaled(c, dpi_);
  HWND control = CreateWindowExW(c.ExStyle, c.Class, base::Widen(c.Text).c_str(), WS_CHILD | WS_VISIBLE | c.Style,
                                 b.Left, b.Top, b.Width, b.Height, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.Id)), app_.Instance(), nullptr);
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(c.Face)), FALSE);
  return control;
}

void TfrmCwvpack::CreateControls() {
  // The pages come first, so their controls lead the tab order, then the
  // buttons in the order Help, Back, Next, Close.
  for (int p = 0; p < 4; ++p) {
    const layout::Box b = layout::Scaled(layout::Page(p), dpi_);
    pages_[p] = CreateWindowExW(WS_EX_CONTROLPARENT, kPageClass, L"", WS_CHILD | (p == 0 ? WS_VISIBLE : 0), b.Left,
                                b.Top, b.Width, b.Height, handle_,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(ids::kPage0 + p)), app_.Instance(), this);
  }
  tooltip_.Reset(CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, handle_, nullptr, app_.Instance(),
                                 nullptr));
  for (const layout::Control& c : layout::Controls()) {
    HWND control = AddControl(c.Page < 0 ? handle_ : pages_[c.Page], c);
    switch (c.Id) {
      case ids::kBrowse: AddTooltip(control, converter::kBrowseTooltip); break;
      case ids::kExePath: AddTooltip(control, ""); break;
      case ids::kProgress:
        SendMessageW(control, PBM_SETRANGE32, 0, 100);
        SendMessageW(control, PBM_SETPOS, 0, 0);
        break;
      case ids::kImage2: {
        SendMessageW(control, STM_SETICON, reinterpret_cast<WPARAM>(icon_.Get()), 0);
        const layout::Box b = layout::Scaled(c, dpi_);
        SetWindowPos(control, nullptr, b.Left, b.Top, b.Width, b.Height, SWP_NOZORDER | SWP_NOACTIVATE);
        break;
      }
      default: break;
    }
  }
  CheckDlgButton(pages_[1], ids::kRad1, BST_CHECKED);
  for (int id : {ids::kDouji, ids::kEndClose, ids::kHotClose}) CheckDlgButton(pages_[1], id, BST_CHECKED);

  for (int id : kPushButtons)
    SetWindowSubclass(Control(id), PushButtonProc, 0, reinterpret_cast<DWORD_PTR>(this));
}

void TfrmCwvpack::AddTooltip(HWND tool, const char* text) {
  std::wstring tip = base::Widen(text);
  TOOLINFOW ti{};
  ti.cbSize = TTTOOLINFOW_V2_SIZE;
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = handle_;
  ti.uId = reinterpret_cast<UINT_PTR>(tool);
  ti.lpszText = tip.data();
  SendMessageW(tooltip_.Get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

HWND TfrmCwvpack::Control(int id) const {
  if (HWND c = GetDlgItem(handle_, id)) return c;
  for (HWND page : pages_)
    if (HWND c = GetDlgItem(page, id)) return c;
  return nullptr;
}

HWND TfrmCwvpack::OptionWindow(OptionControl control) const {
  switch (control) {
    case OptionControl::Rad1: return Control(ids::kRad1);
    case OptionControl::Rad2: return Control(ids::kRad2);
    case OptionControl::Douji: return Control(ids::kDouji);
    case OptionControl::EndClose: return Control(ids::kEndClose);
    case OptionControl::HotClose: return Control(ids::kHotClose);
  }
  return nullptr;
}

// --- Messages ----------------------------------------------------------------

LRESULT CALLBACK TfrmCwvpack::WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* self = static_cast<TfrmCwvpack*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    self->handle_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<TfrmCwvpack*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefDlgProcW(hwnd, msg, wp, lp);
  return self->HandleMessage(msg, wp, lp);
}

// The pages pass what their controls report on to the window.
LRESULT CALLBACK TfrmCwvpack::PageProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return SendMessageW(GetParent(hwnd), msg, wp, lp);
    default:
      return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

LRESULT TfrmCwvpack::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_DPICHANGED:
      OnDpiChanged(HIWORD(wp), *reinterpret_cast<const RECT*>(lp));
      return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      // The buttons of the bottom row stand on the button face.
      if (GetParent(reinterpret_cast<HWND>(lp)) == handle_ && GetDlgCtrlID(reinterpret_cast<HWND>(lp)) != ids::kTitle)
        break;
      return ColorStatic(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp));
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      if (item.CtlID == ids::kBrowse) DrawBrowseButton(item);
      if (item.CtlID == ids::kExePath) DrawExePath(item);
      return TRUE;
    }
    case WM_SETCURSOR:
      if (GetDlgCtrlID(reinterpret_cast<HWND>(wp)) == ids::kRestart) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
      }
      break;
    case WM_COMMAND:
      OnCommand(LOWORD(wp), HIWORD(wp));
      return 0;
    case WM_ACTIVATE: {
      // The dialog manager saves the focus on deactivation and puts it back
      // on activation; then it must still be on a control that can take it.
      const LRESULT result = DefDlgProcW(handle_, msg, wp, lp);
      if (LOWORD(wp) != WA_INACTIVE) SettleFocus();
      return result;
    }
    case kSettleDefaultLook:
      UpdateDefaultLook();
      return 0;
    case WM_DROPFILES:
      FormDropFiles(reinterpret_cast<HDROP>(wp));
      return 0;
    case WM_SHOWWINDOW:
      if (wp) PostMessageW(handle_, kFocusPathField, 0, 0);
      break;
    case kFocusPathField:
      SettleFocus();
      return 0;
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
    case WM_NCDESTROY: {
      HWND window = handle_;
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      handle_ = nullptr;
      return DefDlgProcW(window, msg, wp, lp);
    }
  }
  return DefDlgProcW(handle_, msg, wp, lp);
}

void TfrmCwvpack::OnCommand(int id, int code) {
  switch (id) {
    case ids::kNext:
      if (code == BN_CLICKED && IsWindowEnabled(Control(ids::kNext))) Handler([this] { btnNextClick(); });
      SettleFocus();
      break;
    case ids::kBack:
      if (code == BN_CLICKED && IsWindowEnabled(Control(ids::kBack))) Handler([this] { btnBackClick(); });
      SettleFocus();
      break;
    case ids::kHelp:
      if (code == BN_CLICKED) Handler([this] { btnHelpClick(); });
      break;
    case ids::kClose:
      if (code == BN_CLICKED) btnCloseClick();
      break;
    case ids::kCwvName:
      if (code == EN_CHANGE) txtCwvNameChange();
      break;
    case ids::kBrowse:
      if (code == BN_CLICKED) Handler([this] { btn1Click(); });
      break;
    case ids::kRad1:
      if (code == BN_CLICKED) rad1Click();
      break;
    case ids::kRad2:
      if (code == BN_CLICKED) rad2Click();
      break;
    case ids::kOpenFolder:
      if (code == BN_CLICKED) Handler([this] { btnOpenFolderClick(); });
      break;
    case ids::kRestart:
      if (code == STN_CLICKED) Handler([this] { Label9Click(); });
      SettleFocus();
      break;
    default:
      break;  // IDOK and IDCANCEL (Escape) do nothing
  }
}

// --- Handlers ----------------------------------------------------------------

void TfrmCwvpack::btnNextClick() { run_.GoNext(); }
void TfrmCwvpack::btnBackClick() { run_.GoBack(); }
void TfrmCwvpack::btnHelpClick() { system_.ShowHelpContents(run_.HelpFile); }
void TfrmCwvpack::btnCloseClick() { PostMessageW(handle_, WM_CLOSE, 0, 0); }

void TfrmCwvpack::txtCwvNameChange() { SetNextEnabled(GetWindowTextLengthW(Control(ids::kCwvName)) > 0); }

void TfrmCwvpack::btn1Click() {
  std::vector<wchar_t> file(32768, L'\0');
  const std::wstring last = base::Widen(last_browsed_);
  last.copy(file.data(), file.size() - 1);
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = handle_;
  ofn.lpstrFilter = OpenFilter().c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
  if (!GetOpenFileNameW(&ofn)) return;
  last_browsed_ = base::Narrow(file.data());
  SetSettingsPathText(last_browsed_);
}

void TfrmCwvpack::rad1Click() {
  if (!OptionState(OptionControl::Rad1)) return;
  for (int id : {ids::kDouji, ids::kEndClose, ids::kHotClose}) {
    Button_SetCheck(Control(id), BST_CHECKED);
    EnableWindow(Control(id), FALSE);
  }
}

void TfrmCwvpack::rad2Click() {
  if (!OptionState(OptionControl::Rad2)) return;
  for (int id : {ids::kDouji, ids::kEndClose, ids::kHotClose}) EnableWindow(Control(id), TRUE);
}

void TfrmCwvpack::btnOpenFolderClick() { system_.OpenFolder(run_.SettingsFolder); }

void TfrmCwvpack::Label9Click() { run_.RestartWizard(); }

// A settings file dropped on the window while its path is being chosen fills
// the path field, as if it had been picked in the open-file dialog.
void TfrmCwvpack::FormDropFiles(HDROP drop) {
  if (run_.CurrentStep == 0 && DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) > 0) {
    UINT n = DragQueryFileW(drop, 0, nullptr, 0);
    std::wstring path(static_cast<size_t>(n) + 1, L'\0');
    n = DragQueryFileW(drop, 0, path.data(), n + 1);
    path.resize(n);
    SetSettingsPathText(base::Narrow(path));
    SetForegroundWindow(handle_);
  }
  DragFinish(drop);
}

// --- WizardView ----------------------------------------------------------------

void TfrmCwvpack::ShowPage(int page) {
  ShowWindow(pages_[page], SW_SHOW);
  // The focus leaves a page before the page hides, for the new page's first
  // control; hidden with the focus, a page would hand it to the frame. The
  // buttons below keep it.
  HWND focus = GetFocus();
  bool leaves = !focus || focus == handle_;
  for (int p = 0; p < 4; ++p)
    if (p != page && focus && IsChild(pages_[p], focus)) leaves = true;
  if (leaves && GetActiveWindow() == handle_) MoveFocus(GetNextDlgTabItem(pages_[page], nullptr, FALSE));
  for (int p = 0; p < 4; ++p)
    if (p != page) ShowWindow(pages_[p], SW_HIDE);
}

void TfrmCwvpack::SetTitle(const std::string& text) {
  SetWindowTextW(Control(ids::kTitle), base::Widen(text).c_str());
}

void TfrmCwvpack::SetBackEnabled(bool enabled) {
  if (enabled)
    EnableWindow(Control(ids::kBack), TRUE);
  else
    DisableButton(ids::kBack);
}

void TfrmCwvpack::SetNextEnabled(bool enabled) {
  if (enabled)
    EnableWindow(Control(ids::kNext), TRUE);
  else
    DisableButton(ids::kNext);
}

void TfrmCwvpack::SetProgress(int position) {
  HWND g1 = Control(ids::kProgress);
  SendMessageW(g1, PBM_SETPOS, position, 0);
  UpdateWindow(g1);
}

std::string TfrmCwvpack::SettingsPathText() const { return WindowTextOf(Control(ids::kCwvName)); }

void TfrmCwvpack::SetSettingsPathText(const std::string& text) {
  // The edit box reports the change, and the Next rule follows.
  SetWindowTextW(Control(ids::kCwvName), base::Widen(text).c_str());
}

std::string TfrmCwvpack::ExecutableNameText() const { return WindowTextOf(Control(ids::kExeName)); }

void TfrmCwvpack::SetExecutableNameText(const std::string& text) {
  SetWindowTextW(Control(ids::kExeName), base::Widen(text).c_str());
}

void TfrmCwvpack::SetOutputPathText(const std::string& text) {
  output_path_ = text;
  HWND label = Control(ids::kExePath);
  const std::wstring path = base::Widen(text);
  // The label keeps its size: a path longer than its lines loses the middle
  // of its folder part, never the file name, and the tooltip has it whole.
  RECT r;
  GetClientRect(label, &r);
  HDC dc = GetDC(label);
  HGDIOBJ old = SelectObject(dc, font_.Get());
  const std::wstring shown = CompactPathMiddle(path, [&](const std::wstring& candidate) {
    RECT m{0, 0, r.right, 0};
    DrawTextW(dc, candidate.c_str(), -1, &m, kExePathFormat | DT_CALCRECT);
    return m.bottom <= r.bottom && m.right <= r.right;
  });
  SelectObject(dc, old);
  ReleaseDC(label, dc);
  SetWindowTextW(label, shown.c_str());
  TOOLINFOW ti{};
  ti.cbSize = TTTOOLINFOW_V2_SIZE;
  ti.hwnd = handle_;
  ti.uId = reinterpret_cast<UINT_PTR>(label);
  std::wstring tip = shown == path ? std::wstring() : path;
  ti.lpszText = tip.data();
  SendMessageW(tooltip_.Get(), TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
  InvalidateRect(label, nullptr, TRUE);
}

bool TfrmCwvpack::OptionState(OptionControl control) const {
  return Button_GetCheck(OptionWindow(control)) == BST_CHECKED;
}

void TfrmCwvpack::SetOptionState(OptionControl control, bool on) {
  Button_SetCheck(OptionWindow(control), on ? BST_CHECKED : BST_UNCHECKED);
  // Selecting a radio button clears the other one and counts as its click.
  if (on && control == OptionControl::Rad1) {
    Button_SetCheck(OptionWindow(OptionControl::Rad2), BST_UNCHECKED);
    rad1Click();
  } else if (on && control == OptionControl::Rad2) {
    Button_SetCheck(OptionWindow(OptionControl::Rad1), BST_UNCHECKED);
    rad2Click();
  }
}

void TfrmCwvpack::ApplyVisibilityRule() {
  const bool hidden = OptionState(OptionControl::Rad1);
  for (int id : {ids::kDouji, ids::kEndClose, ids::kHotClose}) {
    if (hidden) Button_SetCheck(Control(id), BST_CHECKED);
    EnableWindow(Control(id), !hidden);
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
