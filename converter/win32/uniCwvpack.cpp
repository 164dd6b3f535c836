#include "converter/win32/uniCwvpack.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <string_view>

#include "base/utf.h"
#include "base/win32/dpi.h"
#include "base/window_placement.h"
#include "converter/win32/control_ids.h"
#include "converter/win32/path_ellipsis.h"
#include "converter/win32/resource.h"
#include "converter/win32/wizard_layout.h"

using converter::OptionControl;
namespace layout = win32::wizard_layout;

namespace win32 {
namespace {

constexpr wchar_t kPageClass[] = L"TCwvpackPage";
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
// "Weavepacker Pro　Version9.0", with an ideographic space.
constexpr char kCaption[] = "Weavepacker Pro\u3000Version9.0";
// Puts the focus on the first control of the page once the window shows.
constexpr UINT kFocusPathField = WM_APP + 1;
// Gives the default-button look to the right button once the focus has
// settled after it left a push button.
constexpr UINT kSettleDefaultLook = WM_APP + 2;
// lblExeName: word-wrapped like a multi-line edit box.
constexpr UINT kExePathFormat = DT_LEFT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX;
constexpr COLORREF kWhite = RGB(255, 255, 255);
// The push buttons: the row at the bottom and the folder button of page 3.
constexpr int kPushButtons[] = {ids::kHelp, ids::kBack, ids::kNext, ids::kClose, ids::kOpenFolder};

constexpr char kWelcomeText[] =
    "Weavepacker Pro へようこそ！\r\n\r\n"
    "このツールはClickweaver Proで作成された設定ファイル(*.cwv)をClickweaver Proがインストールされていない環境でも実行できるよう、"
    "実行ファイル(*.exe)に変換するアプリケーションです。\r\n\r\n"
    "このツールを使って変換された実行ファイルは、ご自由に配布していただくことが可能です。";

// The open-file dialog's filter: pairs of description and pattern, each
// ended by a NUL, the list ended by another.
const std::wstring& OpenFilter() {
  static const std::wstring filter = [] {
    std::wstring f;
    for (const char* part : {"Clickweaver Pro設定ﾌｧｲﾙ(*.cwv)", "*.cwv", "Clickweaver Pro(UACﾓｰﾄﾞ)設定ﾌｧｲﾙ(*.cwvu)",
                             "*.cwvu"}) {
      f += base::Widen(part);
      f.push_back(L'\0');
    }
    f.push_back(L'\0');
    return f;
  }();
  return filter;
}

std::wstring WideTextOf(HWND w) {
  int n = GetWindowTextLengthW(w);
  std::wstring s(static_cast<size_t>(n) + 1, L'\0');
  n = GetWindowTextW(w, s.data(), n + 1);
  s.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return s;
}

std::string WindowTextOf(HWND w) { return base::Narrow(WideTextOf(w)); }

}  // namespace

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
  banner_.Reset(LoadImageW(instance, MAKEINTRESOURCEW(IDB_BANNER), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));

  // A dialog frame with only a close box and no icon in the caption, owned by
  // the application window, which carries the taskbar button. The outer size
  // follows from the client area, laid out for the DPI of the primary
  // monitor, where the window is created.
  dpi_ = SystemDpi();
  const SIZE outer = WindowSizeForClient(layout::ClientSize(dpi_), kStyle, kExStyle, false, dpi_);
  handle_ = CreateWindowExW(kExStyle, cls.c_str(), base::Widen(kCaption).c_str(), kStyle, 0, 0, outer.cx, outer.cy,
                            app_.Handle(), nullptr, instance, this);
  app_.SetMainWindow(handle_);
  DragAcceptFiles(handle_, TRUE);
  dpi_ = DpiForWindow(handle_);
  CreateDpiResources();
  SetClientSize();
  CreateControls();
  // Enter presses Next unless the focus is on another push button.
  SendMessageW(handle_, DM_SETDEFID, ids::kNext, 0);
  Handler([&] { run_.FormCreate(args); });
  SetWindowTextW(Control(ids::kLabel1), base::Widen(kWelcomeText).c_str());
  FitLabelHeights();
  // A stored position is kept while the title bar can be grabbed on some
  // monitor; one where no monitor is any more gives way to the default.
  KeepReachable();
}

void TfrmCwvpack::CreateDpiResources() {
  font_.Reset(layout::CreateFontFor(layout::Font::Normal, dpi_));
  title_font_.Reset(layout::CreateFontFor(layout::Font::Title, dpi_));
  bold_font_.Reset(layout::CreateFontFor(layout::Font::Bold, dpi_));
  link_font_.Reset(layout::CreateFontFor(layout::Font::Link, dpi_));
  // The icons carry an image for each common scaling (16 to 64 pixels and
  // 256): the one of the window's size is taken, or a larger one scaled down.
  icon_.Reset(LoadIconOfSize(app_.Instance(), IDI_CWVPACK, ScaleForDpi(layout::kIconSize, dpi_)));
  folder_.Reset(LoadIconOfSize(app_.Instance(), IDI_FOLDER, ScaleForDpi(layout::kFolderSize, dpi_)));
}

// The client area exactly the layout's: the frame is measured as it is, so
// the size holds whatever frame the system draws at this DPI.
void TfrmCwvpack::SetClientSize() {
  const SIZE want = layout::ClientSize(dpi_);
  RECT outer, client;
  GetWindowRect(handle_, &outer);
  GetClientRect(handle_, &client);
  if (client.right == want.cx && client.bottom == want.cy) return;
  const int width = want.cx + (outer.right - outer.left) - client.right;
  const int height = want.cy + (outer.bottom - outer.top) - client.bottom;
  SetWindowPos(handle_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HFONT TfrmCwvpack::FontFor(layout::Font font) const {
  switch (font) {
    case layout::Font::Title: return static_cast<HFONT>(title_font_.Get());
    case layout::Font::Bold: return static_cast<HFONT>(bold_font_.Get());
    case layout::Font::Link: return static_cast<HFONT>(link_font_.Get());
    case layout::Font::Normal: break;
  }
  return static_cast<HFONT>(font_.Get());
}

// The label sizes suit the window's font; where the system stands in another
// font with taller lines, a label grows into the free space below it rather
// than cut its last line off. A one-line label is at least as tall as its
// characters: at some sizes the font's characters come out a pixel taller
// than the scaled height.
void TfrmCwvpack::FitLabelHeights() {
  for (const layout::Control& c : layout::Controls()) {
    if (c.GrowUntil > 0) {
      FitLabelHeight(c.Id, ScaleForDpi(c.GrowUntil, dpi_));
    } else if ((c.Style & SS_TYPEMASK) == SS_LEFTNOWORDWRAP && c.Class == std::wstring_view(L"STATIC")) {
      HWND label = Control(c.Id);
      HDC dc = GetDC(label);
      HGDIOBJ old = SelectObject(dc, FontFor(c.Face));
      TEXTMETRICW tm{};
      GetTextMetricsW(dc, &tm);
      SelectObject(dc, old);
      ReleaseDC(label, dc);
      const layout::Box b = layout::Scaled(c, dpi_);
      const int height = std::max<int>(b.Height, tm.tmHeight - tm.tmInternalLeading);
      if (height != b.Height) SetWindowPos(label, nullptr, 0, 0, b.Width, height, SWP_NOMOVE | SWP_NOZORDER);
    }
  }
}

// Puts every control where the layout has it at the window's DPI, in the
// fonts for that DPI.
void TfrmCwvpack::LayOut() {
  for (int p = 0; p < 4; ++p) {
    const layout::Box b = layout::Scaled(layout::Page(p), dpi_);
    SetWindowPos(pages_[p], nullptr, b.Left, b.Top, b.Width, b.Height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  for (const layout::Control& c : layout::Controls()) {
    HWND control = Control(c.Id);
    if (c.Id == ids::kImage2) SendMessageW(control, STM_SETICON, reinterpret_cast<WPARAM>(icon_.Get()), 0);
    const layout::Box b = layout::Scaled(c, dpi_);
    SetWindowPos(control, nullptr, b.Left, b.Top, b.Width, b.Height, SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(c.Face)), TRUE);
  }
  FitLabelHeights();
  if (!output_path_.empty()) SetOutputPathText(output_path_);
  InvalidateRect(handle_, nullptr, TRUE);
}

// WM_DPICHANGED: the window has moved to a monitor of another DPI (or the
// user changed the scaling); the system suggests where it should now be.
void TfrmCwvpack::OnDpiChanged(UINT dpi, const RECT& suggested) {
  const bool changed = dpi != 0 && dpi != dpi_;
  if (changed) {
    dpi_ = dpi;
    CreateDpiResources();
  }
  SetWindowPos(handle_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  if (!changed) return;
  // The client area is exactly the layout's, whatever the suggestion.
  SetClientSize();
  LayOut();
}

void TfrmCwvpack::KeepReachable() {
  RECT r{};
  GetWindowRect(handle_, &r);
  const base::ScreenRect window{r.left, r.top, r.right, r.bottom};
  // The strip that can be grabbed: the top of the frame and the caption.
  const int caption = SystemMetricForDpi(SM_CYCAPTION, dpi_) + SystemMetricForDpi(SM_CYFIXEDFRAME, dpi_);
  const std::vector<base::ScreenRect> work = WorkAreas();
  if (window.Width() <= 0 || base::TitleBarReachable(window, caption, work)) return;
  // The default place: centred on the primary screen.
  const int left = GetSystemMetrics(SM_CXSCREEN) / 2 - window.Width() / 2;
  const int top = GetSystemMetrics(SM_CYSCREEN) / 2 - window.Height() / 2;
  SetWindowPos(handle_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TfrmCwvpack::FitLabelHeight(int id, int max_bottom) {
  HWND label = Control(id);
  RECT r;
  GetWindowRect(label, &r);
  MapWindowPoints(nullptr, GetParent(label), reinterpret_cast<POINT*>(&r), 2);
  const std::wstring text = WideTextOf(label);
  HDC dc = GetDC(label);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(label, WM_GETFONT, 0, 0)));
  RECT measure{0, 0, r.right - r.left, 0};
  DrawTextW(dc, text.c_str(), -1, &measure, DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(label, dc);
  // An underlined font draws its line just below the characters.
  const int needed = measure.bottom + (id == ids::kRestart ? ScaleForDpi(2, dpi_) : 0);
  const int height = std::min<int>(std::max<int>(r.bottom - r.top, needed), max_bottom - r.top);
  if (height > r.bottom - r.top) SetWindowPos(label, nullptr, 0, 0, r.right - r.left, height, SWP_NOMOVE | SWP_NOZORDER);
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
      case ids::kBrowse: AddTooltip(control, "開く"); break;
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

// --- Painting ----------------------------------------------------------------

void TfrmCwvpack::Paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(handle_, &ps);
  // Panel3: the white header with the side banner at its left.
  const SIZE client = layout::ClientSize(dpi_);
  const int header_height = ScaleForDpi(layout::kHeaderHeight, dpi_);
  RECT header{0, 0, client.cx, header_height};
  FillRect(dc, &header, static_cast<HBRUSH>(white_brush_.Get()));
  if (HBITMAP banner = static_cast<HBITMAP>(banner_.Get())) {
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, banner);
    const int width = ScaleForDpi(layout::kBannerWidth, dpi_);
    if (dpi_ == kLayoutDpi) {
      BitBlt(dc, 0, 0, width, header_height, mem, 0, 0, SRCCOPY);
    } else {
      SetStretchBltMode(dc, HALFTONE);
      SetBrushOrgEx(dc, 0, 0, nullptr);
      StretchBlt(dc, 0, 0, width, header_height, mem, 0, 0, layout::kBannerWidth, layout::kHeaderHeight, SRCCOPY);
    }
    SelectObject(mem, old);
    DeleteDC(mem);
  }
  // Bevel2: an etched line along the top of its box.
  const layout::Box b = layout::Scaled(layout::Bevel(), dpi_);
  RECT bevel{b.Left, b.Top, b.Right(), b.Bottom()};
  DrawEdge(dc, &bevel, EDGE_ETCHED, BF_TOP);
  EndPaint(handle_, &ps);
}

LRESULT TfrmCwvpack::ColorStatic(HDC dc, HWND control) {
  const int id = GetDlgCtrlID(control);
  // Everything above the button row stands on white.
  SetBkColor(dc, kWhite);
  SetBkMode(dc, TRANSPARENT);
  if (id == ids::kLabel5) SetTextColor(dc, RGB(255, 0, 0));
  if (id == ids::kRestart) SetTextColor(dc, RGB(0, 0, 255));
  return reinterpret_cast<LRESULT>(static_cast<HBRUSH>(white_brush_.Get()));
}

void TfrmCwvpack::DrawBrowseButton(const DRAWITEMSTRUCT& item) {
  RECT r = item.rcItem;
  FillRect(item.hDC, &r, static_cast<HBRUSH>(white_brush_.Get()));
  const bool pressed = item.itemState & ODS_SELECTED;
  if (pressed) DrawEdge(item.hDC, &r, BDR_SUNKENOUTER, BF_RECT);
  if (folder_) {
    const int size = ScaleForDpi(layout::kFolderSize, dpi_);
    const int x = r.left + (r.right - r.left - size) / 2 + (pressed ? 1 : 0);
    const int y = r.top + (r.bottom - r.top - size) / 2 + (pressed ? 1 : 0);
    DrawIconEx(item.hDC, x, y, folder_.Get(), size, size, 0, nullptr, DI_NORMAL);
  }
  if (item.itemState & ODS_FOCUS) DrawFocusRect(item.hDC, &r);
}

// lblExeName: word-wrapped over its lines and centred vertically.
void TfrmCwvpack::DrawExePath(const DRAWITEMSTRUCT& item) {
  RECT r = item.rcItem;
  FillRect(item.hDC, &r, static_cast<HBRUSH>(white_brush_.Get()));
  const std::wstring text = WideTextOf(item.hwndItem);
  HGDIOBJ old = SelectObject(item.hDC, static_cast<HFONT>(font_.Get()));
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, GetSysColor(COLOR_WINDOWTEXT));
  const UINT format = kExePathFormat;
  RECT measure = r;
  DrawTextW(item.hDC, text.c_str(), -1, &measure, format | DT_CALCRECT);
  const int height = measure.bottom - measure.top;
  if (height < r.bottom - r.top) r.top += (r.bottom - r.top - height) / 2;
  DrawTextW(item.hDC, text.c_str(), -1, &r, format);
  SelectObject(item.hDC, old);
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

// The push buttons report when they gain and lose the focus, so that the
// default-button look follows the focus however it moved, by the mouse too.
LRESULT CALLBACK TfrmCwvpack::PushButtonProc(HWND button, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                             DWORD_PTR ref) {
  auto* self = reinterpret_cast<TfrmCwvpack*>(ref);
  const LRESULT result = DefSubclassProc(button, msg, wp, lp);
  switch (msg) {
    case WM_SETFOCUS:
      self->UpdateDefaultLook();
      break;
    case WM_KILLFOCUS:
      // Where the focus goes is known once it has got there.
      if (self->handle_) PostMessageW(self->handle_, kSettleDefaultLook, 0, 0);
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(button, PushButtonProc, 0);
      break;
  }
  return result;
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

// --- Focus and the default button ---------------------------------------------

HWND TfrmCwvpack::FirstTabStop() const { return GetNextDlgTabItem(handle_, nullptr, FALSE); }

void TfrmCwvpack::MoveFocus(HWND control) {
  // Through the dialog manager, which also selects an edit box's text and
  // moves the default-button look.
  if (control) SendMessageW(handle_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
}

void TfrmCwvpack::SettleFocus() {
  if (!handle_ || GetActiveWindow() != handle_) return;
  HWND focus = GetFocus();
  if (focus && focus != handle_ && IsChild(handle_, focus) && IsWindowVisible(focus) && IsWindowEnabled(focus))
    return;
  MoveFocus(FirstTabStop());
}

void TfrmCwvpack::UpdateDefaultLook() {
  if (!handle_) return;
  // The focused push button looks like the default button, as Enter presses
  // it; with the focus anywhere else, Next does.
  HWND focus = GetFocus();
  HWND next = Control(ids::kNext);
  HWND look = next;
  for (int id : kPushButtons)
    if (Control(id) == focus) look = focus;
  for (int id : kPushButtons) {
    HWND button = Control(id);
    const LONG want = button == look ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    if ((GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK) != want) SendMessageW(button, BM_SETSTYLE, want, TRUE);
  }
}

void TfrmCwvpack::DisableButton(int id) {
  HWND button = Control(id);
  // A disabled button drops the focus to nowhere: it goes on first.
  if (GetFocus() == button) {
    HWND first = FirstTabStop();
    MoveFocus(first != button ? first : nullptr);
  }
  EnableWindow(button, FALSE);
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
