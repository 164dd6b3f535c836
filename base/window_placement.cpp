/*
 * Tests whether a window's title bar can still be grabbed on some work area, and cuts and shifts a
 * rectangle to lie inside one.
 */
#include "base/window_placement.h"

#include <algorithm>

namespace base {

bool TitleBarReachable(const ScreenRect& window, int caption_height, std::span<const ScreenRect> work_areas,
                       int grip) {
  const int bar_height = std::max(caption_height, 1);
  const ScreenRect bar{window.Left, window.Top, window.Right, window.Top + bar_height};
  // A bar 30 pixels wide needs all 30 instead of a grip of 48.
  const int need_width = std::max(1, std::min(grip, bar.Width()));
  const int need_height = (bar_height + 1) / 2;
  for (const ScreenRect& work : work_areas) {
    // Negative when the two do not overlap, which fails the minimums.
    const int w = std::min(bar.Right, work.Right) - std::max(bar.Left, work.Left);
    const int h = std::min(bar.Bottom, work.Bottom) - std::max(bar.Top, work.Top);
    if (w >= need_width && h >= need_height) return true;
  }
  return false;
}

ScreenRect FitInto(const ScreenRect& window, const ScreenRect& work) {
  // Cutting first keeps clamp's upper bound from falling below its lower one.
  const int w = std::min(window.Width(), work.Width());
  const int h = std::min(window.Height(), work.Height());
  const int left = std::clamp(window.Left, work.Left, work.Right - w);
  const int top = std::clamp(window.Top, work.Top, work.Bottom - h);
  return {left, top, left + w, top + h};
}

}  // namespace base
