// The wizard window's display scaling and painting: the resources and the
// layout for the window's DPI, the label heights, the place it opens at,
// the header and the owner-drawn controls.
#include "converter/win32/uniCwvpack.h"

#include <algorithm>
#include <string_view>

#include "base/win32/dpi.h"
#include "base/window_placement.h"
#include "converter/win32/control_ids.h"
#include "converter/win32/resource.h"
#include "converter/win32/wizard_layout.h"
#include "converter/win32/wizard_window.h"

namespace layout = win32::wizard_layout;

namespace win32 {

using namespace wizard_window;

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

void TfrmCwvpack::PlaceOnScreen() {
  RECT r{};
  GetWindowRect(handle_, &r);
  // The unattended run's window has no size and stays where it is.
  if (r.right <= r.left) return;
  const std::vector<base::Display> displays = Displays();
  // The window has one size at each DPI: its smallest is that size.
  const auto needs = [](unsigned dpi) {
    const SIZE frame = WindowSizeForClient(layout::ClientSize(dpi), kStyle, kExStyle, false, dpi);
    return base::FrameNeeds{SystemMetricForDpi(SM_CYCAPTION, dpi) + SystemMetricForDpi(SM_CYFIXEDFRAME, dpi),
                            static_cast<int>(frame.cx), static_cast<int>(frame.cy)};
  };
  const auto opening = base::RestorePlace({{r.left, r.top, r.right, r.bottom}, dpi_}, displays, needs,
                                          base::Coordinates::Screen);
  if (!opening) return;
  const base::ScreenRect& at = opening->Rect;
  SetWindowPos(handle_, nullptr, at.Left, at.Top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Landing on a monitor of another DPI, the window has laid itself out
  // again (WM_DPICHANGED) and has another size: placed once more for it.
  RECT now{};
  GetWindowRect(handle_, &now);
  if (now.right - now.left == at.Width() && now.bottom - now.top == at.Height()) return;
  const auto again = base::RestorePlace({{now.left, now.top, now.right, now.bottom}, dpi_}, displays, needs,
                                        base::Coordinates::Screen);
  if (again)
    SetWindowPos(handle_, nullptr, again->Rect.Left, again->Rect.Top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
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

// --- Painting ----------------------------------------------------------------

void TfrmCwvpack::Paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(handle_, &ps);
  // Panel3: the white header with the side banner at its left.
  const SIZE client = layout::ClientSize(dpi_);
  const int header_height = ScaleForDpi(layout::kHeaderHeight, dpi_);
  RECT header{0, 0, client.cx, header_height};
  FillRect(dc, &header, static_cast<HBRUSH>(white_brush_.Get()));
  // The banner drawn for this scaling, or the next larger one scaled down
  // (the largest scaled up above 200 %).
  const Banner* banner = &banners_[2];
  for (const Banner& b : banners_) {
    if (b.Bitmap && b.Dpi >= static_cast<int>(dpi_)) {
      banner = &b;
      break;
    }
  }
  if (HBITMAP bitmap = static_cast<HBITMAP>(banner->Bitmap.Get())) {
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, bitmap);
    const int width = ScaleForDpi(layout::kBannerWidth, dpi_);
    if (info.bmWidth == width && info.bmHeight == header_height) {
      BitBlt(dc, 0, 0, width, header_height, mem, 0, 0, SRCCOPY);
    } else {
      SetStretchBltMode(dc, HALFTONE);
      SetBrushOrgEx(dc, 0, 0, nullptr);
      StretchBlt(dc, 0, 0, width, header_height, mem, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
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

}  // namespace win32
