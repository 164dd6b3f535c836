#pragma once
// The wizard's layout: every control's class, text, style, place and font,
// written once in pixels at 96 DPI (the window as it is at 100 %), and the
// same layout scaled for the DPI the window is shown at. Each scaled edge is
// computed from its 96-DPI value, so controls that touch at 96 DPI touch at
// every DPI and nothing drifts when the window moves between monitors.

#include <windows.h>

#include <span>

namespace win32::wizard_layout {

// The client area at 96 DPI.
constexpr int kClientWidth = 473;
constexpr int kClientHeight = 279;
// Panel3, the white header above the button row, and the banner at its left.
constexpr int kHeaderHeight = 234;
constexpr int kBannerWidth = 100;
// The pictures at 96 DPI: the browse button's folder and the program icon.
constexpr int kFolderSize = 16;
constexpr int kIconSize = 32;

enum class Font { Normal, Title, Bold, Link };

// A rectangle in a parent's client area: left, top, width, height.
struct Box {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  int Right() const { return Left + Width; }
  int Bottom() const { return Top + Height; }
};

struct Control {
  int Id;
  int Page;  // 0 to 3, or -1 for a control on the window itself
  const wchar_t* Class;
  const char* Text;  // UTF-8
  DWORD Style;       // besides WS_CHILD | WS_VISIBLE
  DWORD ExStyle;
  Box At;  // at 96 DPI, in the parent's client area
  Font Face;
  // A fixed-size label that grows downwards when its text needs more lines
  // in the font the system stands in, never below this bottom (96 DPI);
  // 0 for every other control.
  int GrowUntil = 0;
};

// Every control in creation order: the title, the four pages' controls page
// by page, then the button row (which is also the tab order after a page).
std::span<const Control> Controls();

// The page panels (pnl0 to pnl3) at 96 DPI, in the window's client area.
Box Page(int page);
// Bevel2, the etched line under the title.
Box Bevel();

// `at` scaled for `dpi`. Check-box and radio-button rows are at least as
// tall as the system's glyph at that DPI needs.
Box Scaled(const Box& at, UINT dpi, bool button_row = false);
Box Scaled(const Control& control, UINT dpi);
SIZE ClientSize(UINT dpi);

// The character height in pixels of each of the window's fonts at `dpi`.
int FontHeight(Font font, UINT dpi);
// "ＭＳ Ｐゴシック", Shift-JIS, in the given role's height, weight and underline.
HFONT CreateFontFor(Font font, UINT dpi);

}  // namespace win32::wizard_layout
