#include "viewer/win32/uniPixcheck.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <stdexcept>
#include <utility>

#include <opencv2/imgproc.hpp>

#include "base/program_folder.h"
#include "base/utf.h"
#include "base/win32/dpi.h"
#include "imagefinder/finder_io.h"
#include "viewer/texts.h"
#include "viewer/win32/pixcheck_about.h"
#include "viewer/win32/pixcheck_form.h"
#include "viewer/win32/pixcheck_ids.h"
#include "viewer/win32/pixcheck_panels.h"
#include "viewer/win32/pixcheck_resource.h"
#include "viewer/win32/pixcheck_services.h"

namespace imagefinder::win32 {
namespace {

using namespace pixcheck;
using namespace form;

constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT | WS_EX_ACCEPTFILES;
#ifndef WM_DPICHANGED
constexpr UINT WM_DPICHANGED = 0x02E0;
#endif

HFONT MakeFont(int height, int weight) {
  return CreateFontW(-height, 0, 0, 0, weight, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                     base::Widen(viewer::texts::kFontName).c_str());
}

// The controls that tell the shown search's outcome: greyed while it is the
// previous request's.
bool IsResultControl(int id) {
  switch (id) {
    case kResult: case kValues: case kRange: case kPlacements: case kWarning: case kMethods: case kMethod3Note:
    case kLegend: case kMatchView: case kCure:
      return true;
    default:
      return false;
  }
}

}  // namespace

TfrmPixcheck::TfrmPixcheck(HINSTANCE instance) : instance_(instance) {}

TfrmPixcheck::~TfrmPixcheck() {
  newest_->store(UINT64_MAX);
  worker_.reset();
  diagnosis_.reset();
  if (handle_) DestroyWindow(handle_);
}

void TfrmPixcheck::Create(const std::vector<std::string>& args) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance_;
  wc.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(IDI_PIXCHECK));
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kFormClass;
  RegisterClassExW(&wc);

  white_brush_.Reset(CreateSolidBrush(kWhite));

  // Sized for the system's DPI first, then for the DPI of the display the
  // window landed on.
  dpi_ = ::win32::SystemDpi();
  const SIZE first = FrameSize(kDefaultClientWidth, kDefaultClientHeight);
  handle_ = CreateWindowExW(kExStyle, kFormClass, base::Widen(viewer::texts::kCaption).c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                            first.cx, first.cy, nullptr, nullptr, instance_, this);
  if (!handle_) throw NoWindow(GetLastError());
  ApplyDpi(::win32::DpiForWindow(handle_));
  const SIZE frame = FrameSize(kDefaultClientWidth, kDefaultClientHeight);
  SetWindowPos(handle_, nullptr, 0, 0, frame.cx, frame.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  DragAcceptFiles(handle_, TRUE);
  // The about box, with the licences, from the window menu: the window
  // keeps its face for the work it is for.
  if (HMENU menu = GetSystemMenu(handle_, FALSE)) {
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kAboutCommand, base::Widen(viewer::texts::kAboutItem).c_str());
  }
  CreateControls();
  StartWorker();

  LoadSettings();
  const viewer::ViewerArguments a = viewer::ParseArguments(args);
  setting_fields_ = true;
  if (a.TemplatePath) SetFieldText(kTemplatePath, *a.TemplatePath);
  if (a.ImagePath) SetFieldText(kImagePath, *a.ImagePath);
  SelectMethod(a.MethodNo ? viewer::MethodChoice(*a.MethodNo) : settings_.MethodChoice);
  SetFieldText(kThreshold, std::to_string(a.ThresholdOffset ? *a.ThresholdOffset : settings_.ThresholdOffset));
  Button_SetCheck(Control(kHeatMap), settings_.HeatMap ? BST_CHECKED : BST_UNCHECKED);
  setting_fields_ = false;
  Layout();
  Request();
}

void TfrmPixcheck::Show(int show_command) {
  if (settings_.Maximized && (show_command == SW_SHOWNORMAL || show_command == SW_SHOWDEFAULT))
    show_command = SW_SHOWMAXIMIZED;
  ShowWindow(handle_, show_command);
  UpdateWindow(handle_);
  SetFocus(Control(kTemplatePath));
}

// --- Building the window ---------------------------------------------------

int TfrmPixcheck::Scaled(int value96) const { return ::win32::ScaleForDpi(value96, dpi_); }

SIZE TfrmPixcheck::FrameSize(int client_width96, int client_height96, UINT dpi) const {
  if (dpi == 0) dpi = dpi_;
  return ::win32::WindowSizeForClient({::win32::ScaleForDpi(client_width96, dpi), ::win32::ScaleForDpi(client_height96, dpi)},
                                      kStyle, kExStyle, false, dpi);
}

void TfrmPixcheck::ApplyDpi(UINT dpi) {
  dpi_ = dpi;
  ::win32::UniqueGdiObject font(MakeFont(Scaled(12), FW_NORMAL));
  ::win32::UniqueGdiObject bold(MakeFont(Scaled(14), FW_BOLD));
  // The controls take the new fonts before the old ones go.
  for (HWND c = GetWindow(handle_, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    const bool result = GetDlgCtrlID(c) == kResult;
    SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(result ? bold.Get() : font.Get()), FALSE);
  }
  font_ = std::move(font);
  bold_font_ = std::move(bold);
  // The pictures drawn for this DPI (the icons carry one for each common
  // scaling): the browse buttons' folder, the caption's and the taskbar's icon.
  folder_.Reset(::win32::LoadIconOfSize(instance_, IDI_PIXCHECK_FOLDER, Scaled(16)));
  ::win32::UniqueIcon big_icon(::win32::LoadIconOfSize(instance_, IDI_PIXCHECK, ::win32::SystemMetricForDpi(SM_CXICON, dpi)));
  ::win32::UniqueIcon small_icon(
      ::win32::LoadIconOfSize(instance_, IDI_PIXCHECK, ::win32::SystemMetricForDpi(SM_CXSMICON, dpi)));
  SendMessageW(handle_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big_icon.Get()));
  SendMessageW(handle_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small_icon.Get()));
  icon_ = std::move(big_icon);
  small_icon_ = std::move(small_icon);
}

HWND TfrmPixcheck::AddControl(const wchar_t* cls, const char* text, DWORD style, int id, DWORD ex_style) {
  HWND c = CreateWindowExW(ex_style, cls, base::Widen(text).c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10,
                           handle_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
  SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
  return c;
}

void TfrmPixcheck::CreateControls() {
  // In the tab order: the two fields with their buttons, the capture, the
  // method, T, the heat map, copying, and the result line.
  AddControl(L"STATIC", viewer::texts::kTemplateLabel, SS_LEFTNOWORDWRAP, kTemplateLabel);
  AddControl(WC_EDITW, "", WS_TABSTOP | ES_AUTOHSCROLL, kTemplatePath, WS_EX_CLIENTEDGE);
  HWND browse_template = AddControl(WC_BUTTONW, "", WS_TABSTOP | BS_OWNERDRAW, kTemplateBrowse);
  AddControl(L"STATIC", viewer::texts::kImageLabel, SS_LEFTNOWORDWRAP, kImageLabel);
  AddControl(WC_EDITW, "", WS_TABSTOP | ES_AUTOHSCROLL, kImagePath, WS_EX_CLIENTEDGE);
  HWND browse_image = AddControl(WC_BUTTONW, "", WS_TABSTOP | BS_OWNERDRAW, kImageBrowse);
  AddControl(WC_BUTTONW, viewer::texts::kCaptureButton, WS_TABSTOP | BS_PUSHBUTTON, kCapture);
  AddControl(WC_BUTTONW, viewer::texts::kSaveButton, WS_TABSTOP | BS_PUSHBUTTON | WS_DISABLED, kSave);

  AddControl(L"STATIC", viewer::texts::kMethodLabel, SS_LEFTNOWORDWRAP | SS_NOPREFIX, kMethodLabel);
  const int radios[] = {kRad1, kRad2, kRad3};
  for (int choice = 1; choice <= 3; ++choice) {
    const std::string text = viewer::texts::Fill(viewer::texts::kMethodRadio, {std::to_string(choice), viewer::MethodName(choice)});
    AddControl(WC_BUTTONW, text.c_str(), BS_AUTORADIOBUTTON | (choice == 1 ? WS_TABSTOP | WS_GROUP : 0),
               radios[choice - 1]);
  }
  AddControl(L"STATIC", viewer::texts::kThresholdLabel, SS_LEFTNOWORDWRAP | WS_GROUP, kThresholdLabel);
  HWND t = AddControl(WC_EDITW, "0", WS_TABSTOP | ES_AUTOHSCROLL | ES_RIGHT, kThreshold, WS_EX_CLIENTEDGE);
  // The arrows stand beside the field, not over its border: the layout
  // places them.
  HWND spin = AddControl(UPDOWN_CLASSW, "", UDS_ARROWKEYS | UDS_HOTTRACK, kThresholdSpin);
  SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(t), 0);
  // The control's own position is not used: every step is taken from the
  // text, so a range as wide as T's keeps it from ever stopping at an end.
  SendMessageW(spin, UDM_SETRANGE32, std::numeric_limits<int32_t>::min() + 1, std::numeric_limits<int32_t>::max());
  AddControl(WC_BUTTONW, viewer::texts::kCopyButton, WS_TABSTOP | BS_PUSHBUTTON, kCopy);

  AddControl(L"STATIC", viewer::texts::kResultLabel, SS_LEFTNOWORDWRAP, kResultLabel);
  HWND result = AddControl(WC_EDITW, "", WS_TABSTOP | ES_AUTOHSCROLL | ES_READONLY, kResult, WS_EX_CLIENTEDGE);
  SendMessageW(result, WM_SETFONT, reinterpret_cast<WPARAM>(bold_font_.Get()), FALSE);
  AddControl(L"STATIC", "", SS_LEFTNOWORDWRAP | SS_NOPREFIX, kValues);
  AddControl(L"STATIC", "", SS_LEFT | SS_NOPREFIX, kRange);
  AddControl(L"STATIC", "", SS_LEFTNOWORDWRAP | SS_NOPREFIX, kStatus);

  // Over the search image: its zoom and the heat map; under it the legend.
  AddControl(WC_BUTTONW, viewer::texts::kZoomInButton, WS_TABSTOP | BS_PUSHBUTTON, kZoomIn);
  AddControl(WC_BUTTONW, viewer::texts::kZoomOutButton, WS_TABSTOP | BS_PUSHBUTTON, kZoomOut);
  AddControl(WC_BUTTONW, viewer::texts::kZoomFitButton, WS_TABSTOP | BS_PUSHBUTTON, kZoomFit);
  AddControl(L"STATIC", "", SS_LEFTNOWORDWRAP | SS_NOPREFIX, kZoom);
  AddControl(WC_BUTTONW, viewer::texts::kCutModeButton, WS_TABSTOP | BS_AUTOCHECKBOX | BS_PUSHLIKE, kCutMode);
  AddControl(WC_BUTTONW, viewer::texts::kHeatMapCheck, WS_TABSTOP | BS_AUTOCHECKBOX, kHeatMap);
  AddControl(L"STATIC", "", SS_OWNERDRAW | SS_NOPREFIX, kLegend);

  // Beside it, first what cures a template: the cut and its enlargement,
  // the template resized to this screen's scaling, and their buttons.
  AddControl(L"STATIC", "", SS_LEFT | SS_NOPREFIX, kCure);
  AddControl(WC_BUTTONW, viewer::texts::kSaveTemplateButton, WS_TABSTOP | BS_PUSHBUTTON | WS_DISABLED, kSaveTemplate);
  AddControl(WC_BUTTONW, viewer::texts::kTakeProposalButton, WS_TABSTOP | BS_PUSHBUTTON, kTakeProposal);
  AddControl(WC_BUTTONW, viewer::texts::kSaveScaledButton, WS_TABSTOP | BS_PUSHBUTTON, kSaveScaled);
  // Then the template and its match, the placements, the methods.
  AddControl(L"STATIC", viewer::texts::kMatchLabel, SS_LEFTNOWORDWRAP | SS_NOPREFIX, kMatchLabel);
  AddControl(L"STATIC", "", SS_OWNERDRAW | SS_NOPREFIX, kMatchView);
  AddControl(L"STATIC", viewer::texts::kPlacementsLabel, SS_LEFTNOWORDWRAP, kPlacementsLabel);
  AddControl(L"STATIC", "", SS_LEFT | SS_NOPREFIX, kWarning);
  // Lines are not wrapped, so that a reader gets one line a placement; the
  // column is wide enough for them.
  const DWORD list = WS_TABSTOP | ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL | ES_AUTOVSCROLL;
  AddControl(WC_EDITW, "", list | WS_VSCROLL, kPlacements, WS_EX_CLIENTEDGE);
  AddControl(L"STATIC", viewer::texts::kMethodsLabel, SS_LEFTNOWORDWRAP, kMethodsLabel);
  // The method table wraps: its lines explain.
  AddControl(WC_EDITW, "", WS_TABSTOP | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, kMethods,
             WS_EX_CLIENTEDGE);
  AddControl(L"STATIC", "", SS_LEFT | SS_NOPREFIX, kMethod3Note);
  ShowWindow(Control(kLegend), SW_HIDE);
  for (int id : {kCure, kSaveTemplate, kTakeProposal, kSaveScaled}) ShowWindow(Control(id), SW_HIDE);

  tooltip_.Reset(CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, handle_, nullptr, instance_, nullptr));
  std::wstring tip = base::Widen(viewer::texts::kBrowseTip);
  for (HWND button : {browse_template, browse_image}) {
    TOOLINFOW ti{};
    ti.cbSize = TTTOOLINFOW_V2_SIZE;
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = handle_;
    ti.uId = reinterpret_cast<UINT_PTR>(button);
    ti.lpszText = tip.data();
    SendMessageW(tooltip_.Get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  }
}

std::string TfrmPixcheck::FieldText(int id) const {
  HWND w = Control(id);
  int n = GetWindowTextLengthW(w);
  std::wstring s(static_cast<size_t>(n) + 1, L'\0');
  n = GetWindowTextW(w, s.data(), n + 1);
  s.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return base::Narrow(s);
}

void TfrmPixcheck::SetFieldText(int id, const std::string& text) {
  SetWindowTextW(Control(id), base::Widen(text).c_str());
}
// --- Messages ----------------------------------------------------------------

LRESULT CALLBACK TfrmPixcheck::WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* self = static_cast<TfrmPixcheck*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    self->handle_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<TfrmPixcheck*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
  // No exception may cross the system's code: what a handler raises is
  // shown, and the window carries on.
  try {
    return self->HandleMessage(msg, wp, lp);
  } catch (const std::exception& e) {
    ShowError(hwnd, e.what());
  } catch (...) {
    ShowError(hwnd, viewer::texts::kUnexpectedError);
  }
  return 0;
}

LRESULT TfrmPixcheck::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // Paint covers every pixel
    case WM_SIZE:
      Layout();
      return 0;
    case WM_GETMINMAXINFO: {
      const SIZE least = FrameSize(kMinClientWidth, kMinClientHeight);
      auto* info = reinterpret_cast<MINMAXINFO*>(lp);
      info->ptMinTrackSize = {least.cx, least.cy};
      return 0;
    }
    case WM_DPICHANGED: {
      // Moved to a display of another scaling (or the scaling changed):
      // fonts and layout for the new DPI, in the rectangle the system
      // suggests for it.
      ApplyDpi(HIWORD(wp));
      const RECT& s = *reinterpret_cast<const RECT*>(lp);
      // Being put at a place sized for this DPI already (see LoadSettings),
      // it stays there: the suggestion would scale it a second time.
      const base::ScreenRect r = base::RectForDpiChange({s.left, s.top, s.right, s.bottom}, placing_);
      SetWindowPos(handle_, nullptr, r.Left, r.Top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
      Layout();
      return 0;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      HDC dc = reinterpret_cast<HDC>(wp);
      const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lp));
      SetBkColor(dc, kWhite);
      if (id == kRange && shown_) {
        // A best placement in doubt, or found together with another one,
        // is no success, whatever its score.
        SetTextColor(dc, viewer::RangeTextWarns(*shown_) ? kWarningColour : RGB(0, 130, 0));
      }
      if (id == kWarning) SetTextColor(dc, kWarningColour);
      if (ShowsPrevious() && IsResultControl(id)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
      // Below the header the controls stand on the window's face; the two
      // lists keep the white of read-only text.
      RECT r;
      GetWindowRect(reinterpret_cast<HWND>(lp), &r);
      MapWindowPoints(nullptr, handle_, reinterpret_cast<POINT*>(&r), 2);
      if (r.top >= HeaderHeight() && id != kPlacements && id != kMethods) {
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
      }
      return reinterpret_cast<LRESULT>(white_brush_.Get());
    }
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      if (item.CtlID == kTemplateBrowse || item.CtlID == kImageBrowse) DrawBrowseButton(item);
      if (item.CtlID == kMatchView) DrawMatchView(item);
      if (item.CtlID == kLegend) DrawLegendItem(item);
      return TRUE;
    }
    case WM_COMMAND:
      OnCommand(LOWORD(wp), HIWORD(wp));
      return 0;
    case WM_SYSCOMMAND:
      if ((wp & 0xFFF0) == kAboutCommand) {
        ShowAboutBox(handle_);
        return 0;
      }
      break;
    case WM_MOUSEWHEEL:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
    case WM_MOUSELEAVE:
      if (OnMouse(msg, wp, lp)) return 0;
      break;
    case WM_GETDLGCODE:
      // The arrow keys reach the picture when it has the focus.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
      if (OnKey(wp)) return 0;
      break;
    case WM_CHAR:
      // With the picture focused (a click on it): + and − zoom, 0 fits.
      if (wp == L'+' || wp == L';') ZoomBy(kZoomStep, std::nullopt);
      else if (wp == L'-') ZoomBy(1 / kZoomStep, std::nullopt);
      else if (wp == L'0') ZoomBy(0, std::nullopt);
      return 0;
    case WM_NOTIFY: {
      const auto* hdr = reinterpret_cast<const NMHDR*>(lp);
      if (hdr->idFrom == kThresholdSpin && hdr->code == UDN_DELTAPOS) {
        OnThresholdSpin(reinterpret_cast<const NMUPDOWN*>(lp)->iDelta);
        return 1;  // the text is the value; the control's own position stays
      }
      break;
    }
    case WM_TIMER:
      OnCaptureTimer(wp);
      return 0;
    case WM_DROPFILES:
      DropFiles(reinterpret_cast<HDROP>(wp));
      return 0;
    case kSearchDone:
      ShowFinished();
      return 0;
    case kDiagnosisDone:
      ShowDiagnosed();
      return 0;
    case WM_CLOSE:
      SaveSettings();
      DestroyWindow(handle_);
      return 0;
    case WM_DESTROY:
      // The running search ends before the window's state goes; the
      // diagnosis, told that it is moot, at once.
      newest_->store(UINT64_MAX);
      worker_.reset();
      diagnosis_.reset();
      PostQuitMessage(0);
      break;
    case WM_NCDESTROY: {
      HWND window = std::exchange(handle_, nullptr);
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      return DefWindowProcW(window, msg, wp, lp);
    }
  }
  return DefWindowProcW(handle_, msg, wp, lp);
}

void TfrmPixcheck::OnCommand(int id, int code) {
  switch (id) {
    case kTemplatePath:
      if (code == EN_CHANGE && !setting_fields_) {
        // A path typed or chosen replaces the cut.
        ClearCut();
        Request();
      }
      break;
    case kImagePath:
      if (code == EN_CHANGE && !setting_fields_) {
        // A path typed or chosen replaces the capture, and the cut made
        // from what it showed.
        capture_.reset();
        EnableWindow(Control(kSave), FALSE);
        if (cut_) {
          ClearCut();
          setting_fields_ = true;
          SetFieldText(kTemplatePath, "");
          setting_fields_ = false;
        }
        Request();
      }
      break;
    case kThreshold:
      if (code == EN_CHANGE && !setting_fields_) Request();
      break;
    case kRad1:
    case kRad2:
    case kRad3:
    case kHeatMap:
      if (code == BN_CLICKED) Request();
      break;
    case kTemplateBrowse:
    case kImageBrowse:
      if (code == BN_CLICKED) Browse(id == kTemplateBrowse ? kTemplatePath : kImagePath);
      break;
    case kCapture:
      if (code == BN_CLICKED) StartCapture();
      break;
    case kSave:
      if (code == BN_CLICKED) SaveCapture();
      break;
    case kCopy:
      if (code == BN_CLICKED) CopyCommand();
      break;
    case kCutMode:
      if (code == BN_CLICKED) {
        // The picture takes the drags and the arrow keys.
        SetFocus(handle_);
        UpdateStatus();
      }
      break;
    case kSaveTemplate:
      if (code == BN_CLICKED) SaveTemplate();
      break;
    case kTakeProposal:
      if (code == BN_CLICKED && shown_ && shown_->Proposal && shown_->Proposal->Proposed) TakeCut(shown_->Proposal->Cut);
      break;
    case kSaveScaled:
      if (code == BN_CLICKED) SaveScaled();
      break;
    case kZoomIn:
      if (code == BN_CLICKED) ZoomBy(kZoomStep, std::nullopt);
      break;
    case kZoomOut:
      if (code == BN_CLICKED) ZoomBy(1 / kZoomStep, std::nullopt);
      break;
    case kZoomFit:
      if (code == BN_CLICKED) ZoomBy(0, std::nullopt);
      break;
    default:
      break;
  }
}

// --- Handlers ----------------------------------------------------------------

void TfrmPixcheck::OnThresholdSpin(int delta) {
  // From what the field says, or from the last valid T when it is not a number.
  const int64_t t = int64_t{TypedThreshold().value_or(threshold_)} + delta;
  const int64_t clamped = std::clamp<int64_t>(t, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
  SetFieldText(kThreshold, std::to_string(clamped));  // the edit reports the change
}

void TfrmPixcheck::Browse(int field) {
  std::vector<wchar_t> file(32768, L'\0');
  const std::wstring current = base::Widen(FieldText(field));
  current.copy(file.data(), file.size() - 1);
  static const std::wstring filter =
      FileFilter({viewer::texts::kImageFiles, "*.bmp;*.png;*.jpg;*.jpeg", viewer::texts::kBitmapFiles, "*.bmp",
                  viewer::texts::kPngFiles, "*.png", viewer::texts::kJpegFiles, "*.jpg;*.jpeg", viewer::texts::kAllFiles, "*.*"});
  const std::wstring folder = base::Widen(settings_.LastFolder);
  OPENFILENAMEW ofn = FileDialog(handle_, filter, file, folder);
  ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR | OFN_FILEMUSTEXIST;
  if (!GetOpenFileNameW(&ofn)) return;
  const std::string path = base::Narrow(file.data());
  settings_.LastFolder = viewer::FolderOf(path);
  SetFieldText(field, path);
}

void TfrmPixcheck::CopyCommand() {
  const std::string templ = FieldText(kTemplatePath);
  const std::string image = FieldText(kImagePath);
  if (capture_ && image.empty()) {
    MessageBoxW(handle_, base::Widen(viewer::texts::kCaptureNotSaved).c_str(),
                L"Pixcheck", MB_OK | MB_ICONINFORMATION);
    return;
  }
  if (cut_ && templ.empty()) {
    MessageBoxW(handle_, base::Widen(viewer::texts::kCutNotSaved).c_str(), L"Pixcheck", MB_OK | MB_ICONINFORMATION);
    return;
  }
  if (!TypedThreshold()) {
    MessageBoxW(handle_, base::Widen(viewer::ThresholdTextHint()).c_str(), L"Pixcheck", MB_OK | MB_ICONINFORMATION);
    return;
  }
  // Pixseek beside this program, by its full path: the command then runs
  // from any folder.
  const std::string command =
      viewer::PixseekCommand(base::ProgramFolder() + "Pixseek.exe", templ, image, SelectedMethod(), ThresholdOffset());
  if (!SetClipboardText(handle_, command)) throw std::runtime_error(viewer::texts::kClipboardFailed);
  note_ = viewer::texts::Fill(viewer::texts::kCommandCopied, {command});
  UpdateStatus();
}

void TfrmPixcheck::DropFiles(HDROP drop) {
  std::vector<std::string> files;
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    UINT n = DragQueryFileW(drop, i, nullptr, 0);
    std::wstring path(static_cast<size_t>(n) + 1, L'\0');
    n = DragQueryFileW(drop, i, path.data(), n + 1);
    path.resize(n);
    files.push_back(base::Narrow(path));
  }
  DragFinish(drop);
  const bool image_empty = FieldText(kImagePath).empty() && !capture_;
  const auto targets = viewer::PlaceDroppedFiles(FieldText(kTemplatePath).empty(), image_empty, files);
  if (targets.TemplatePath) SetFieldText(kTemplatePath, *targets.TemplatePath);
  if (targets.ImagePath) SetFieldText(kImagePath, *targets.ImagePath);
  if (!files.empty()) settings_.LastFolder = viewer::FolderOf(files.front());
  SetForegroundWindow(handle_);
}

void TfrmPixcheck::SelectMethod(int choice) {
  const int radios[] = {kRad1, kRad2, kRad3};
  for (int c = 1; c <= 3; ++c) Button_SetCheck(Control(radios[c - 1]), c == choice ? BST_CHECKED : BST_UNCHECKED);
}

int TfrmPixcheck::SelectedMethod() const {
  if (Button_GetCheck(Control(kRad1)) == BST_CHECKED) return 1;
  if (Button_GetCheck(Control(kRad3)) == BST_CHECKED) return 3;
  return 2;
}

std::optional<int32_t> TfrmPixcheck::TypedThreshold() const {
  return viewer::ParseThresholdText(FieldText(kThreshold));
}
int RunPixcheck(HINSTANCE instance, const std::vector<std::string>& args, int show_command) {
  TfrmPixcheck form(instance);
  form.Create(args);
  form.Show(show_command);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (IsDialogMessageW(form.Handle(), &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}

}  // namespace imagefinder::win32