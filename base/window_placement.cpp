#include "base/window_placement.h"

#include <algorithm>

namespace base {

bool TitleBarReachable(const ScreenRect& window, int caption_height, std::span<const ScreenRect> work_areas,
                       int grip) {
  const int bar_height = std::max(caption_height, 1);
  const ScreenRect bar{window.Left, window.Top, window.Right, window.Top + bar_height};
  const int need_width = std::max(1, std::min(grip, bar.Width()));
  const int need_height = (bar_height + 1) / 2;
  for (const ScreenRect& work : work_areas) {
    const int w = std::min(bar.Right, work.Right) - std::max(bar.Left, work.Left);
    const int h = std::min(bar.Bottom, work.Bottom) - std::max(bar.Top, work.Top);
    if (w >= need_width && h >= need_height) return true;
  }
  return false;
}

ScreenRect FitInto(const ScreenRect& window, const ScreenRect& work) {
  const int w = std::min(window.Width(), work.Width());
  const int h = std::min(window.Height(), work.Height());
  const int left = std::clamp(window.Left, work.Left, work.Right - w);
  const int top = std::clamp(window.Top, work.Top, work.Bottom - h);
  return {left, top, left + w, top + h};
}

}  // namespace base

namespace base {
namespace {

long long Overlap(const ScreenRect& a, const ScreenRect& b) {
  const long long w = std::min(a.Right, b.Right) - std::max(a.Left, b.Left);
  const long long h = std::min(a.Bottom, b.Bottom) - std::max(a.Top, b.Top);
  return w > 0 && h > 0 ? w * h : 0;
}

long long DistanceSquared(const ScreenRect& a, const ScreenRect& b) {
  const long long dx = std::max({0, b.Left - a.Right, a.Left - b.Right});
  const long long dy = std::max({0, b.Top - a.Bottom, a.Top - b.Bottom});
  return dx * dx + dy * dy;
}

ScreenRect Moved(const ScreenRect& r, int dx, int dy) { return {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy}; }

// The display `window` lies on most, or the nearest; `area` gives each
// display's rectangle in the window's coordinates.
template <typename Area>
const Display* DisplayOf(const ScreenRect& window, std::span<const Display> displays, Area area) {
  const Display* best = nullptr;
  long long best_overlap = -1, best_distance = 0;
  for (const Display& d : displays) {
    const long long overlap = Overlap(window, area(d));
    const long long distance = DistanceSquared(window, area(d));
    if (overlap > best_overlap || (overlap == 0 && best_overlap == 0 && distance < best_distance)) {
      best = &d;
      best_overlap = overlap;
      best_distance = distance;
    }
  }
  return best;
}

int ScaleLength(int length, unsigned from_dpi, unsigned to_dpi) {
  if (from_dpi == 0 || from_dpi == to_dpi) return length;
  // Rounded to the nearest pixel, as MulDiv does.
  const long long n = static_cast<long long>(length) * to_dpi;
  return static_cast<int>((n + from_dpi / 2) / from_dpi);
}

}  // namespace

ScreenRect WorkspaceWorkArea(const Display& d) {
  return {d.Bounds.Left, d.Bounds.Top, d.Bounds.Left + d.Work.Width(), d.Bounds.Top + d.Work.Height()};
}

ScreenRect ScreenToWorkspace(const ScreenRect& window, std::span<const Display> displays) {
  const Display* d = DisplayOf(window, displays, [](const Display& x) { return x.Bounds; });
  if (!d) return window;
  return Moved(window, d->Bounds.Left - d->Work.Left, d->Bounds.Top - d->Work.Top);
}

ScreenRect WorkspaceToScreen(const ScreenRect& window, std::span<const Display> displays) {
  // In workspace coordinates a display lies where its work area would if
  // it started at the display's corner.
  const Display* d = DisplayOf(window, displays, [](const Display& x) {
    return Moved(x.Bounds, x.Bounds.Left - x.Work.Left, x.Bounds.Top - x.Work.Top);
  });
  if (!d) return window;
  return Moved(window, d->Work.Left - d->Bounds.Left, d->Work.Top - d->Bounds.Top);
}

std::optional<Opening> RestorePlace(const StoredPlace& stored, std::span<const Display> displays,
                                    const std::function<FrameNeeds(unsigned dpi)>& needs) {
  std::optional<Opening> best;
  long long best_bar = -1;
  FrameNeeds best_needs;
  for (size_t i = 0; i < displays.size(); ++i) {
    const Display& d = displays[i];
    const FrameNeeds n = needs(d.Dpi);
    const ScreenRect work = WorkspaceWorkArea(d);
    const ScreenRect r = stored.Rect;
    const ScreenRect scaled{r.Left, r.Top, r.Left + ScaleLength(r.Width(), stored.Dpi, d.Dpi),
                            r.Top + ScaleLength(r.Height(), stored.Dpi, d.Dpi)};
    if (!TitleBarReachable(scaled, n.Caption, std::span(&work, 1))) continue;
    const long long bar = Overlap({scaled.Left, scaled.Top, scaled.Right, scaled.Top + std::max(n.Caption, 1)}, work);
    if (bar > best_bar) {
      best_bar = bar;
      best = Opening{scaled, i};
      best_needs = n;
    }
  }
  if (!best) return best;
  const Display& d = displays[best->DisplayIndex];
  const ScreenRect work = WorkspaceWorkArea(d);
  ScreenRect& r = best->Rect;
  // No smaller than the window can be, where the work area has room.
  r.Right = r.Left + std::max(r.Width(), std::min(best_needs.MinWidth, work.Width()));
  r.Bottom = r.Top + std::max(r.Height(), std::min(best_needs.MinHeight, work.Height()));
  // Where the user left it, partly off the screen or not, unless it is now
  // larger than the work area or was stored at another scaling.
  const bool rescaled = stored.Dpi != 0 && stored.Dpi != d.Dpi;
  if (rescaled || r.Width() > work.Width() || r.Height() > work.Height()) r = FitInto(r, work);
  return best;
}

ScreenRect CentredIn(const Display& display, int width, int height, const FrameNeeds& needs) {
  const ScreenRect work = WorkspaceWorkArea(display);
  const int w = std::min(std::max(width, needs.MinWidth), work.Width());
  const int h = std::min(std::max(height, needs.MinHeight), work.Height());
  const int left = work.Left + (work.Width() - w) / 2;
  const int top = work.Top + (work.Height() - h) / 2;
  return {left, top, left + w, top + h};
}

StoredPlace PlaceToStore(const ScreenRect& normal, unsigned dpi) { return {normal, dpi}; }

ScreenRect RectForDpiChange(const ScreenRect& suggested, const std::optional<ScreenRect>& placing) {
  return placing ? *placing : suggested;
}

}  // namespace base
