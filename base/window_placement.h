#pragma once
// Where a window may open: a stored position is worth keeping only while the
// user can still reach the window's title bar with the mouse. Screens come and
// go (a second monitor unplugged, a smaller notebook screen), so a position
// stored last time may lie where no monitor is today.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>

namespace base {

// A rectangle in screen coordinates (or, where said, workspace coordinates);
// Right and Bottom are just outside.
struct ScreenRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const ScreenRect&) const = default;
};

// Whether the title bar of a window at `window` (the strip `caption_height`
// high along its top edge) lies on one of `work_areas` enough to be grabbed:
// at least `grip` pixels of its width (or the whole width of a narrower
// window) and at least half its height inside one work area. A window whose
// left part hangs off the screen stays reachable; one whose title bar is
// above, below or beside every work area is not.
bool TitleBarReachable(const ScreenRect& window, int caption_height, std::span<const ScreenRect> work_areas,
                       int grip = 48);

// `window` made to fit `work`: a side longer than the work area's is cut to
// it, and the rectangle is moved the least distance that brings it wholly
// inside. A window that fits already is returned as it is.
ScreenRect FitInto(const ScreenRect& window, const ScreenRect& work);

}  // namespace base

namespace base {

// --- Where a window opens, for every display and scaling --------------------
//
// Windows keeps a top-level window's normal place (GetWindowPlacement,
// SetWindowPlacement) in workspace coordinates: screen coordinates moved by
// the offset of the work area inside its display, so that a task bar on the
// left or at the top shifts them. Everything below takes and gives places in
// those coordinates, so that a place is judged, fitted and stored in the
// coordinates that SetWindowPlacement reads. Sizes are device pixels at a
// DPI; a stored size carries its DPI and is scaled to the DPI of the display
// it opens on.

// A display as the system reports it: its whole area and its work area (the
// part no task bar covers) in screen coordinates, its DPI, and whether it is
// the primary one.
struct Display {
  ScreenRect Bounds;
  ScreenRect Work;
  unsigned Dpi = 96;
  bool Primary = false;
  bool operator==(const Display&) const = default;
};

// The display's work area in workspace coordinates: as large as its work
// area, with its top left corner at its display's.
ScreenRect WorkspaceWorkArea(const Display& display);

// A window's rectangle from screen into workspace coordinates and back,
// moved by the offset of the display that it lies on most (in the
// coordinates it is given in), or the nearest one when it lies on none.
// With no displays, or where no task bar shifts the work area, unchanged.
ScreenRect ScreenToWorkspace(const ScreenRect& window, std::span<const Display> displays);
ScreenRect WorkspaceToScreen(const ScreenRect& window, std::span<const Display> displays);

// What a window needs at one DPI, in device pixels: the strip along its
// top that can be grabbed (the frame's top and the caption), and the
// smallest frame it can be made.
struct FrameNeeds {
  int Caption = 0;
  int MinWidth = 0;
  int MinHeight = 0;
};

// A window's normal place as stored when it closed: workspace coordinates,
// the size in device pixels at Dpi. Dpi 0 (stored by a version that did not
// say) takes the size as it is on any display.
struct StoredPlace {
  ScreenRect Rect;
  unsigned Dpi = 0;
  bool operator==(const StoredPlace&) const = default;
};

// Where a window opens: its normal rectangle in workspace coordinates, for
// SetWindowPlacement, and the display (an index into the list) whose DPI
// its size is for.
struct Opening {
  ScreenRect Rect;
  size_t DisplayIndex = 0;
  bool operator==(const Opening&) const = default;
};

// The stored place on today's displays. Its size is scaled from its DPI to
// each display's, its corner stays; it opens on the display on whose work
// area the most of its title bar can be grabbed (TitleBarReachable, with
// that display's caption at its DPI), no smaller than the window's minimum
// there. Where it is larger than that work area, or was stored at another
// DPI, it is moved the least distance that brings it wholly inside, and cut
// to the work area only where it is larger still; otherwise it stays where
// the user left it, even partly off the screen. Nothing when
// its title bar can be grabbed on no display (a display that has gone).
// `needs` gives the window's needs at a DPI.
std::optional<Opening> RestorePlace(const StoredPlace& stored, std::span<const Display> displays,
                                    const std::function<FrameNeeds(unsigned dpi)>& needs);

// A window of width × height (device pixels at the display's DPI) centred in
// the display's work area, made smaller where the work area is, but no
// smaller than needs' minimum unless the work area is; workspace coordinates.
ScreenRect CentredIn(const Display& display, int width, int height, const FrameNeeds& needs);

// What to store when the window closes: its normal rectangle (workspace
// coordinates, from GetWindowPlacement) and the DPI it is laid out for.
StoredPlace PlaceToStore(const ScreenRect& normal, unsigned dpi);

// The rectangle to take on WM_DPICHANGED. While the window is being put at
// a place already sized for the display it lands on (`placing`), the
// system's suggestion (the old size scaled by the ratio of the DPIs) would
// scale it twice: the place stands. Otherwise the suggestion is taken.
ScreenRect RectForDpiChange(const ScreenRect& suggested, const std::optional<ScreenRect>& placing);

}  // namespace base
