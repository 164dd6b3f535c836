#pragma once
// Display scaling. A window's layout is written once in 96-DPI units (the
// size it has at 100 %) and scaled here by the DPI of the monitor that shows
// the window. The functions that Windows 10 added for per-monitor scaling are
// looked up at run time; where the system lacks them (Windows 7 and 8) the
// answers fall back to the system DPI, which is what such a system scales by.

#include <windows.h>

#include <string>
#include <vector>

#include "base/window_placement.h"

namespace win32 {

constexpr UINT kLayoutDpi = 96;

// `value` in 96-DPI units at `dpi`, rounded to the nearest pixel. Scale each
// position and size from its 96-DPI value, never from another scaled value,
// so that rounding does not add up along a row of controls.
int ScaleForDpi(int value, UINT dpi);

// The DPI of the screen: what an unaware or system-aware window is laid out for.
UINT SystemDpi();

// The DPI the window is shown at: its monitor's where the system scales per
// monitor, the system DPI elsewhere.
UINT DpiForWindow(HWND window);

// The DPI of a monitor (GetDpiForMonitor where the system has it).
UINT DpiForMonitor(HMONITOR monitor);

// GetSystemMetrics for `dpi` (for instance SM_CXMENUCHECK, the size of a
// check box's or radio button's glyph, or SM_CYCAPTION).
int SystemMetricForDpi(int index, UINT dpi);

// The height a check-box or radio-button row needs at `dpi`: its 96-DPI
// height scaled, and never less than the system's glyph at that DPI and two
// pixels of air.
int ButtonRowHeight(int height96, UINT dpi);

// The outer size of a window whose client area is `client` at `dpi`
// (AdjustWindowRectExForDpi where the system has it).
SIZE WindowSizeForClient(SIZE client, DWORD style, DWORD ex_style, bool menu, UINT dpi);

// The icon resource `id` drawn for `size` x `size` pixels (the size for a
// window's DPI): its image of that size, or the next larger one scaled down
// (LoadIconWithScaleDown where the system has it), never a smaller one
// enlarged. The caller owns the icon (DestroyIcon); null when there is none.
HICON LoadIconOfSize(HINSTANCE instance, int id, int size);

// The awareness of the calling thread, named for logs and tests: "unaware",
// "system", "per-monitor", "per-monitor-v2", or "unknown" where the system
// cannot say (before Windows 10).
std::string ThreadDpiAwarenessName();

// One display as the user sees it in the system's settings. With per-monitor
// awareness `Bounds` and `Work` are device pixels.
struct Monitor {
  HMONITOR Handle = nullptr;
  base::ScreenRect Bounds;
  base::ScreenRect Work;
  bool Primary = false;
  UINT Dpi = kLayoutDpi;
  // The system's name of the display device, as "\\.\DISPLAY2" (UTF-8):
  // its number is the one the system's display settings show.
  std::string DeviceName;
};

// Every display, the primary one first, the others left to right.
std::vector<Monitor> Monitors();

// Every display as the placement helpers (base/window_placement.h) take
// them, in the order of Monitors().
std::vector<base::Display> Displays();

// The work areas of every display.
std::vector<base::ScreenRect> WorkAreas();

// The primary display's work area.
base::ScreenRect PrimaryWorkArea();

}  // namespace win32
