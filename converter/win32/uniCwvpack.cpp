#include "converter/win32/uniCwvpack.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>

#include "base/utf.h"
#include "converter/win32/control_ids.h"
#include "converter/win32/path_ellipsis.h"
#include "converter/win32/resource.h"

using converter::OptionControl;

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

HFONT MakeFont(int height, int weight, bool underline) {
  return CreateFontW(-height, 0, 0, 0, weight, FALSE, underline, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                     base::Widen("ＭＳ Ｐゴシック").c_str());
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
  icon_ = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_CWVPACK), IMAGE_ICON, 32, 32, 0));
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

  font_.Reset(MakeFont(12, FW_NORMAL, false));
  title_font_.Reset(MakeFont(16, FW_BOLD, false));
  bold_font_.Reset(MakeFont(12, FW_BOLD, false));
  link_font_.Reset(MakeFont(12, FW_NORMAL, true));
  white_brush_.Reset(CreateSolidBrush(kWhite));
  banner_.Reset(LoadImageW(instance, MAKEINTRESOURCEW(IDB_BANNER), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  folder_.Reset(LoadImageW(instance, MAKEINTRESOURCEW(IDB_FOLDER), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));

  // A dialog frame with only a close box and no icon in the caption, owned by
  // the application window, which carries the taskbar button. The outer size
  // follows from the fixed client area.
  RECT r{0, 0, kClientWidth, kClientHeight};
  AdjustWindowRectEx(&r, kStyle, FALSE, kExStyle);
  handle_ = CreateWindowExW(kExStyle, cls.c_str(), base::Widen(kCaption).c_str(), kStyle, 0, 0, r.right - r.left,
                            r.bottom - r.top, app_.Handle(), nullptr, instance, this);
  app_.SetMainWindow(handle_);
  DragAcceptFiles(handle_, TRUE);
  CreateControls();
  // Enter presses Next unless the focus is on another push button.
  SendMessageW(handle_, DM_SETDEFID, ids::kNext, 0);
  Handler([&] { run_.FormCreate(args); });
  SetWindowTextW(Control(ids::kLabel1), base::Widen(kWelcomeText).c_str());
  // The label sizes suit the window's font; where the system stands in
  // another font with taller lines, a label grows into the free space below
  // it rather than cut its last line off.
  FitLabelHeight(ids::kLabel1, 117);
  FitLabelHeight(ids::kLabel4, 177);
  FitLabelHeight(ids::kLabel8, 108);
  FitLabelHeight(ids::kRestart, 170);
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
  const int needed = measure.bottom + (id == ids::kRestart ? 2 : 0);
  const int height = std::min<int>(std::max<int>(r.bottom - r.top, needed), max_bottom - r.top);
  if (height > r.bottom - r.top) SetWindowPos(label, nullptr, 0, 0, r.right - r.left, height, SWP_NOMOVE | SWP_NOZORDER);
}

void TfrmCwvpack::Handler(const std::function<void()>& handler) { run_.ReportErrors(handler); }

// --- Building the window ---------------------------------------------------

HWND TfrmCwvpack::AddControl(HWND parent, const wchar_t* cls, const char* text, DWORD style, int x, int y, int w,
                             int h, int id, HFONT font, DWORD ex_style) {
  HWND c = CreateWindowExW(ex_style, cls, base::Widen(text).c_str(), WS_CHILD | WS_VISIBLE | style, x, y, w, h,
                           parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), app_.Instance(), nullptr);
  SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font ? font : static_cast<HFONT>(font_.Get())), FALSE);
  return c;
}

void TfrmCwvpack::CreateControls() {
  const HFONT title_font = static_cast<HFONT>(title_font_.Get());
  // The pages come first, so their controls lead the tab order, then the
  // buttons in the order Help, Back, Next, Close.
  for (int p = 0; p < 4; ++p) {
    pages_[p] = CreateWindowExW(WS_EX_CONTROLPARENT, kPageClass, L"", WS_CHILD | (p == 0 ? WS_VISIBLE : 0), 120, 44,
                                343, p == 0 ? 179 : 177, handle_,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(ids::kPage0 + p)), app_.Instance(), this);
  }
  AddControl(handle_, L"STATIC", "Clickweaver設定ファイルの選択", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 123, 11, 244, 16,
             ids::kTitle, title_font);

  // Page 0: the settings file.
  HWND p0 = pages_[0];
  AddControl(p0, L"STATIC", "", SS_LEFT | SS_NOPREFIX, 1, 2, 339, 100, ids::kLabel1);
  AddControl(p0, L"STATIC", "変換するClickweaver設定ファイルの選択：", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 13, 119, 222,
             12, ids::kLabel2);
  AddControl(p0, WC_EDITW, "", WS_TABSTOP | ES_AUTOHSCROLL, 14, 140, 293, 20, ids::kCwvName, nullptr,
             WS_EX_CLIENTEDGE);
  HWND browse = AddControl(p0, WC_BUTTONW, "", BS_OWNERDRAW, 309, 138, 23, 23, ids::kBrowse);
  tooltip_.Reset(CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, handle_, nullptr, app_.Instance(), nullptr));
  AddTooltip(browse, "開く");

  // Page 1: the run options.
  HWND p1 = pages_[1];
  AddControl(p1, L"STATIC", "作成する実行ファイルの可視性", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 4, 2, 159, 12,
             ids::kLabel3);
  AddControl(p1, WC_BUTTONW, "何も表示しない(&F)", WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 16, 21, 113, 17,
             ids::kRad1);
  AddControl(p1, WC_BUTTONW, "トレイアイコンで表示する(&T)", BS_AUTORADIOBUTTON, 16, 44, 163, 17, ids::kRad2);
  AddControl(p1, WC_BUTTONW, "起動と同時に再生(&R)", WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX | WS_DISABLED, 36, 68,
             129, 17, ids::kDouji);
  AddControl(p1, WC_BUTTONW, "最後まで再生したら終了(&D)", WS_TABSTOP | BS_AUTOCHECKBOX | WS_DISABLED, 36, 94, 161,
             17, ids::kEndClose);
  AddControl(p1, WC_BUTTONW, "再生・停止の制御キーで終了(&K)", WS_TABSTOP | BS_AUTOCHECKBOX | WS_DISABLED, 36, 119,
             185, 17, ids::kHotClose);
  AddControl(p1, L"STATIC", "※", SS_LEFTNOWORDWRAP | SS_NOPREFIX | WS_GROUP, 19, 148, 13, 12, ids::kLabel5,
             static_cast<HFONT>(bold_font_.Get()));
  AddControl(p1, L"STATIC",
             "安全に処理を途中停止できるよう、できる限り再生・停止の制御キーはClickweaver側で設定しておいてください。",
             SS_LEFT | SS_NOPREFIX, 34, 148, 297, 27, ids::kLabel4);
  CheckDlgButton(p1, ids::kRad1, BST_CHECKED);
  for (int id : {ids::kDouji, ids::kEndClose, ids::kHotClose}) CheckDlgButton(p1, id, BST_CHECKED);

  // Page 2: the executable's name.
  HWND p2 = pages_[2];
  AddControl(p2, L"STATIC",
             "作成する実行ファイルの名前を決めて下さい。\r\n\r\n特に問題がなければ[次へ]を押すと、元の設定ファイルと同じ場所に実行ファイルが作成されます。",
             SS_LEFT | SS_NOPREFIX, 6, 8, 333, 54, ids::kLabel6);
  AddControl(p2, L"STATIC", "ファイル名：", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 16, 73, 59, 12, ids::kLabel7);
  AddControl(p2, WC_EDITW, "", WS_TABSTOP | ES_AUTOHSCROLL, 79, 70, 254, 20, ids::kExeName, nullptr,
             WS_EX_CLIENTEDGE);
  HWND g1 = AddControl(p2, PROGRESS_CLASSW, "", 0, 24, 140, 292, 22, ids::kProgress);
  SendMessageW(g1, PBM_SETRANGE32, 0, 100);
  SendMessageW(g1, PBM_SETPOS, 0, 0);

  // Page 3: done.
  HWND p3 = pages_[3];
  HWND image2 = AddControl(p3, L"STATIC", "", SS_ICON, 7, 6, 32, 32, ids::kImage2);
  SendMessageW(image2, STM_SETICON, reinterpret_cast<WPARAM>(icon_), 0);
  // Owner-drawn to centre its lines vertically; it reports the mouse to its
  // tooltip, which holds the whole path when the label shows it shortened.
  HWND exe_path = AddControl(p3, L"STATIC", "", SS_OWNERDRAW | SS_NOTIFY, 48, 9, 289, 28, ids::kExePath);
  AddTooltip(exe_path, "");
  AddControl(p3, L"STATIC", "実行ファイルの作成が完了しました。\r\n\r\n作成した実行ファイルをどうぞご活用下さい！",
             SS_LEFT | SS_NOPREFIX, 7, 54, 229, 36, ids::kLabel8);
  AddControl(p3, WC_BUTTONW, "作成先のフォルダを開く(&F)", WS_TABSTOP | BS_PUSHBUTTON, 8, 110, 166, 25,
             ids::kOpenFolder);
  AddControl(p3, L"STATIC", "最初に戻る", SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_NOTIFY, 252, 152, 57, 12,
             ids::kRestart, static_cast<HFONT>(link_font_.Get()));

  // The button row.
  AddControl(handle_, WC_BUTTONW, "ヘルプ(&H)", WS_TABSTOP | BS_PUSHBUTTON, 12, 244, 83, 25, ids::kHelp);
  AddControl(handle_, WC_BUTTONW, "< 戻る(&B)", WS_TABSTOP | BS_PUSHBUTTON | WS_DISABLED, 200, 244, 83, 25, ids::kBack);
  AddControl(handle_, WC_BUTTONW, "次へ(&N) >", WS_TABSTOP | BS_DEFPUSHBUTTON | WS_DISABLED, 283, 244, 83, 25,
             ids::kNext);
  AddControl(handle_, WC_BUTTONW, "閉じる(&C)", WS_TABSTOP | BS_PUSHBUTTON, 377, 244, 83, 25, ids::kClose);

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
  RECT header{0, 0, kClientWidth, 234};
  FillRect(dc, &header, static_cast<HBRUSH>(white_brush_.Get()));
  if (HBITMAP banner = static_cast<HBITMAP>(banner_.Get())) {
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, banner);
    BitBlt(dc, 0, 0, 100, 234, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
  }
  // Bevel2: an etched line along the top of its box.
  RECT bevel{120, 34, 120 + 344, 34 + 10};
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
  if (HBITMAP folder = static_cast<HBITMAP>(folder_.Get())) {
    HDC mem = CreateCompatibleDC(item.hDC);
    HGDIOBJ old = SelectObject(mem, folder);
    const int x = r.left + (r.right - r.left - 16) / 2 + (pressed ? 1 : 0);
    const int y = r.top + (r.bottom - r.top - 16) / 2 + (pressed ? 1 : 0);
    TransparentBlt(item.hDC, x, y, 16, 16, mem, 0, 0, 16, 16, RGB(255, 0, 255));
    SelectObject(mem, old);
    DeleteDC(mem);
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
