#include "base/window_placement.h"

#include <algorithm>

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
                                    const std::function<FrameNeeds(unsigned dpi)>& needs, Coordinates coordinates) {
  if (displays.empty()) return std::nullopt;
  const bool workspace = coordinates == Coordinates::Workspace;
  // A display's whole area and work area in the place's coordinates.
  auto bounds = [&](const Display& d) {
    return workspace ? Moved(d.Bounds, d.Bounds.Left - d.Work.Left, d.Bounds.Top - d.Work.Top) : d.Bounds;
  };
  auto work_of = [&](const Display& d) { return workspace ? WorkspaceWorkArea(d) : d.Work; };
  const ScreenRect& r = stored.Rect;
  size_t on = displays.size();
  long long most = 0;
  for (size_t i = 0; i < displays.size(); ++i) {
    const long long overlap = Overlap(r, bounds(displays[i]));
    if (overlap > most) {
      most = overlap;
      on = i;
    }
  }
  const bool nowhere = on == displays.size();
  if (nowhere) {
    on = 0;
    for (size_t i = displays.size(); i-- > 0;)
      if (displays[i].Primary) on = i;
    if (!stored.Monitor.empty()) {
      for (size_t i = 0; i < displays.size(); ++i)
        if (displays[i].Name == stored.Monitor) on = i;
    }
  }
  const Display& d = displays[on];
  const FrameNeeds n = needs(d.Dpi);
  const ScreenRect work = work_of(d);
  // Scaled to the display's DPI and no smaller than the window can be; as
  // large as the work area at most, unless the window cannot be that small.
  const int w = std::max(std::min(ScaleLength(r.Width(), stored.Dpi, d.Dpi), work.Width()), n.MinWidth);
  const int h = std::max(std::min(ScaleLength(r.Height(), stored.Dpi, d.Dpi), work.Height()), n.MinHeight);
  int left = nowhere ? work.Left + work.Width() / 2 - w / 2 : r.Left;
  int top = nowhere ? work.Top + work.Height() / 2 - h / 2 : r.Top;
  // Inside the work area; a window larger than it keeps its top left
  // corner, and with it the title bar, inside.
  left = std::max(work.Left, std::min(left, work.Right - w));
  top = std::max(work.Top, std::min(top, work.Bottom - h));
  return Opening{{left, top, left + w, top + h}, on};
}

ScreenRect CentredIn(const Display& display, int width, int height, const FrameNeeds& needs) {
  const ScreenRect work = WorkspaceWorkArea(display);
  const int w = std::min(std::max(width, needs.MinWidth), work.Width());
  const int h = std::min(std::max(height, needs.MinHeight), work.Height());
  const int left = work.Left + (work.Width() - w) / 2;
  const int top = work.Top + (work.Height() - h) / 2;
  return {left, top, left + w, top + h};
}

StoredPlace PlaceToStore(const ScreenRect& normal, unsigned dpi, const std::string& monitor,
                         const std::optional<Opened>& opened) {
  if (!opened || normal.Width() != opened->Rect.Width() || normal.Height() != opened->Rect.Height())
    return {normal, dpi, monitor};
  if (normal == opened->Rect) return opened->Stored;
  StoredPlace kept = opened->Stored;
  const ScreenRect& r = kept.Rect;
  kept.Rect = {normal.Left, normal.Top, normal.Left + r.Width(), normal.Top + r.Height()};
  return kept;
}

ScreenRect RectForDpiChange(const ScreenRect& suggested, const std::optional<ScreenRect>& placing) {
  return placing ? *placing : suggested;
}

}  // namespace base
