// The match viewer's stored settings: its frame, maximised or not, the last
// folder, the method, T and the heat map, as string values in the registry;
// and where the window opens from them (base/window_placement.h).

#include <windows.h>
#include <windowsx.h>

#include <optional>
#include <vector>

#include "base/utf.h"
#include "base/win32/dpi.h"
#include "base/window_placement.h"
#include "viewer/win32/pixcheck_ids.h"
#include "viewer/win32/pixcheck_services.h"
#include "viewer/win32/uniPixcheck.h"

namespace imagefinder::win32 {
namespace {

using namespace pixcheck;

base::ScreenRect ToScreenRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace

void TfrmPixcheck::LoadSettings() {
  settings_ = viewer::ParseSettings(ReadStringValues(kSettingsKey));
  const std::vector<base::Display> displays = ::win32::Displays();
  if (displays.empty()) return;
  // What the window needs at a DPI: the strip of its title bar that can be
  // grabbed, and its smallest frame.
  const auto needs = [this](unsigned dpi) {
    const SIZE least = FrameSize(kMinClientWidth, kMinClientHeight, dpi);
    return base::FrameNeeds{::win32::SystemMetricForDpi(SM_CYCAPTION, dpi) +
                                ::win32::SystemMetricForDpi(SM_CYSIZEFRAME, dpi) +
                                ::win32::SystemMetricForDpi(SM_CXPADDEDBORDER, dpi),
                            least.cx, least.cy};
  };
  std::optional<base::Opening> opening;
  std::optional<base::StoredPlace> stored;
  if (settings_.Bounds) {
    const auto& b = *settings_.Bounds;
    stored = base::StoredPlace{{b.Left, b.Top, b.Left + b.Width, b.Top + b.Height}, b.Dpi, b.Monitor};
    opening = base::RestorePlace(*stored, displays, needs);
  }
  if (!opening) {
    // Nothing stored: centred at its default size on the display that
    // holds the mouse pointer.
    size_t on = 0;  // the primary display comes first
    POINT cursor{};
    if (GetCursorPos(&cursor)) {
      for (size_t i = 0; i < displays.size(); ++i) {
        const base::ScreenRect& r = displays[i].Bounds;
        if (cursor.x >= r.Left && cursor.x < r.Right && cursor.y >= r.Top && cursor.y < r.Bottom) on = i;
      }
    }
    const unsigned dpi = displays[on].Dpi;
    const SIZE standard = FrameSize(kDefaultClientWidth, kDefaultClientHeight, dpi);
    opening = base::Opening{base::CentredIn(displays[on], standard.cx, standard.cy, needs(dpi)), on};
    stored.reset();
  }
  // SetWindowPlacement reads workspace coordinates, as the place is made.
  // Landing on a display of another DPI than the window's, the window gets
  // a DPI change on the way: the place is sized for that display already.
  const base::ScreenRect& r = opening->Rect;
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  GetWindowPlacement(handle_, &wp);
  wp.rcNormalPosition = RECT{r.Left, r.Top, r.Right, r.Bottom};
  wp.showCmd = SW_HIDE;
  const base::ScreenRect screen = base::WorkspaceToScreen(r, displays);
  placing_ = screen;
  SetWindowPlacement(handle_, &wp);
  placing_.reset();
  // A system that reads the place as screen coordinates (Wine does) puts
  // the window the task bar's breadth off where it belongs beside a task
  // bar on the left or at the top: it is moved there, and the places the
  // system gives back are read as screen coordinates too.
  RECT now{};
  GetWindowRect(handle_, &now);
  placement_in_screen_ = !(screen == r) && ToScreenRect(now) == r;
  if (placement_in_screen_)
    SetWindowPos(handle_, nullptr, screen.Left, screen.Top, screen.Width(), screen.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
  // The DPI it now shows at, where no change of DPI told it.
  if (const UINT dpi = ::win32::DpiForWindow(handle_); dpi != dpi_) ApplyDpi(dpi);
  // What it was given, as the system keeps it: while the window keeps that
  // size, the size stored stays the one the user chose.
  opened_.reset();
  if (stored && GetWindowPlacement(handle_, &wp)) opened_ = base::Opened{*stored, NormalPlace(wp)};
}

base::ScreenRect TfrmPixcheck::NormalPlace(const WINDOWPLACEMENT& wp) const {
  const base::ScreenRect normal = ToScreenRect(wp.rcNormalPosition);
  return placement_in_screen_ ? base::ScreenToWorkspace(normal, ::win32::Displays()) : normal;
}

void TfrmPixcheck::SaveSettings() {
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  if (GetWindowPlacement(handle_, &wp)) {
    // Workspace coordinates, the size at the DPI the window is laid out for
    // on the display it is on; or the size the user chose, where the window
    // has only been fitted to this display.
    MONITORINFOEXW info{};
    info.cbSize = sizeof info;
    std::string monitor;
    if (GetMonitorInfoW(MonitorFromWindow(handle_, MONITOR_DEFAULTTONEAREST), &info))
      monitor = base::Narrow(info.szDevice);
    const base::StoredPlace place = base::PlaceToStore(NormalPlace(wp), dpi_, monitor, opened_);
    settings_.Bounds = viewer::ViewerSettings::Frame{place.Rect.Left, place.Rect.Top, place.Rect.Width(),
                                                     place.Rect.Height(), place.Dpi, place.Monitor};
    settings_.Maximized = wp.showCmd == SW_SHOWMAXIMIZED;
  }
  settings_.MethodChoice = SelectedMethod();
  settings_.ThresholdOffset = ThresholdOffset();
  settings_.HeatMap = Button_GetCheck(Control(kHeatMap)) == BST_CHECKED;
  // The settings are a convenience: a registry that refuses them costs the
  // next start its layout, nothing more.
  WriteStringValues(kSettingsKey, viewer::SettingsValues(settings_));
}

}  // namespace imagefinder::win32
