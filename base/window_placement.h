#pragma once
// Where a window opens. Screens come and go (a second monitor unplugged, a
// smaller notebook screen, another scaling), so a place stored last time may
// lie where no monitor is today, or be larger than today's screen.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace base {

// A rectangle in screen coordinates (or, where said, workspace coordinates);
// Right and Bottom are just outside.
struct ScreenRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const ScreenRect&) const = default;
};

// --- Where a window opens, for every display and scaling --------------------
//
// One rule for every window: a stored place is taken on the display that
// holds most of it (the primary one where none does); where the window fits
// that display's work area it is moved entirely inside it, and where it
// does not, it is made as large as the work area (never smaller than the
// window can be) with its top left corner, and so its title bar, inside.
//
// Windows keeps a top-level window's normal place (GetWindowPlacement,
// SetWindowPlacement) in workspace coordinates: screen coordinates moved by
// the offset of the work area inside its display, so that a task bar on the
// left or at the top shifts them. A window that keeps its place that way
// has it judged, fitted and stored in those coordinates; one that keeps a
// position in screen pixels, in screen coordinates. Sizes are device pixels
// at a DPI; a stored size carries its DPI and is scaled to the DPI of the
// display it opens on.

// A display as the system reports it: its whole area and its work area (the
// part no task bar covers) in screen coordinates, its DPI, whether it is
// the primary one, and the system's name for it.
struct Display {
  ScreenRect Bounds;
  ScreenRect Work;
  unsigned Dpi = 96;
  bool Primary = false;
  std::string Name{};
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

// A window's normal place as stored when it closed: the rectangle, the size
// in device pixels at Dpi, and the name of the display it was chosen on.
// Dpi 0 (stored by a version that did not say) takes the size as it is on
// any display; an empty Monitor names none.
struct StoredPlace {
  ScreenRect Rect;
  unsigned Dpi = 0;
  std::string Monitor{};
  bool operator==(const StoredPlace&) const = default;
};

// The coordinates a stored place is in.
enum class Coordinates { Workspace, Screen };

// Where a window opens: its normal rectangle (in the stored place's
// coordinates: workspace ones for SetWindowPlacement), and the display (an
// index into the list) whose DPI its size is for.
struct Opening {
  ScreenRect Rect;
  size_t DisplayIndex = 0;
  bool operator==(const Opening&) const = default;
};

// The stored place on today's displays, by the rule above. The display is
// the one that holds the most of the stored rectangle; where none holds any
// of it (a display that has gone), the display it was chosen on when that
// is still there under its name, else the primary one, and there it is
// centred. Its size is scaled from its DPI to that display's and made no
// smaller than the window's minimum there (`needs` gives the window's needs
// at a DPI). Nothing only where there are no displays.
std::optional<Opening> RestorePlace(const StoredPlace& stored, std::span<const Display> displays,
                                    const std::function<FrameNeeds(unsigned dpi)>& needs,
                                    Coordinates coordinates = Coordinates::Workspace);

// A window of width × height (device pixels at the display's DPI) centred in
// the display's work area, made smaller where the work area is, but no
// smaller than needs' minimum unless the work area is; workspace coordinates.
ScreenRect CentredIn(const Display& display, int width, int height, const FrameNeeds& needs);

// How the window was opened from a stored place: the place that was stored
// and the rectangle it was given.
struct Opened {
  StoredPlace Stored;
  ScreenRect Rect;
};

// What to store when the window closes: `normal` is its normal rectangle
// now (workspace coordinates, from GetWindowPlacement), laid out for `dpi`
// on the display named `monitor`. A window that still has the size it was
// opened with keeps the stored size with the DPI and display it was chosen
// on: a size that was only scaled or cut to fit today's display is no
// choice of the user's. Where it has not moved either, the stored place
// stays as it was; moved, it gets its new corner.
StoredPlace PlaceToStore(const ScreenRect& normal, unsigned dpi, const std::string& monitor,
                         const std::optional<Opened>& opened = std::nullopt);

// The rectangle to take on WM_DPICHANGED. While the window is being put at
// a place already sized for the display it lands on (`placing`), the
// system's suggestion (the old size scaled by the ratio of the DPIs) would
// scale it twice: the place stands. Otherwise the suggestion is taken.
ScreenRect RectForDpiChange(const ScreenRect& suggested, const std::optional<ScreenRect>& placing);

}  // namespace base
