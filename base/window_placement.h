#pragma once
// Where a window may open: a stored position is worth keeping only while the
// user can still reach the window's title bar with the mouse. Screens come and
// go (a second monitor unplugged, a smaller notebook screen), so a position
// stored last time may lie where no monitor is today.

#include <span>

namespace base {

// A rectangle in screen coordinates; Right and Bottom are just outside.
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
