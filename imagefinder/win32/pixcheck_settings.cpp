// The match viewer's stored settings: its frame, maximised or not, the last
// folder, the method, T and the heat map, as string values in the registry;
// and where the window opens from them.

#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <span>

#include "base/win32/dpi.h"
#include "base/window_placement.h"
#include "imagefinder/win32/pixcheck_ids.h"
#include "imagefinder/win32/pixcheck_services.h"
#include "imagefinder/win32/uniPixcheck.h"

namespace imagefinder::win32 {
namespace {

using namespace pixcheck;

base::ScreenRect ToScreenRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace

void TfrmPixcheck::LoadSettings() {
  settings_ = viewer::ParseSettings(ReadStringValues(kSettingsKey));
  RECT frame;
  GetWindowRect(handle_, &frame);
  const SIZE least = FrameSize(kMinClientWidth, kMinClientHeight);
  // A size fitted into a work area: never above it, and never below the
  // window's minimum where the work area has room for that.
  auto fit = [&](base::ScreenRect r, const base::ScreenRect& work) {
    r.Right = r.Left + std::max<int>(r.Width(), std::min<int>(least.cx, work.Width()));
    r.Bottom = r.Top + std::max<int>(r.Height(), std::min<int>(least.cy, work.Height()));
    return r.Width() > work.Width() || r.Height() > work.Height() ? base::FitInto(r, work) : r;
  };
  bool stored_unreachable = false;
  if (settings_.Bounds) {
    const auto& b = *settings_.Bounds;
    const base::ScreenRect stored{b.Left, b.Top, b.Left + b.Width, b.Top + b.Height};
    // Only while the title bar can still be grabbed on some display: a
    // display that has gone, or a smaller one, may have left it nowhere.
    const int caption = ::win32::SystemMetricForDpi(SM_CYCAPTION, dpi_) +
                        ::win32::SystemMetricForDpi(SM_CYSIZEFRAME, dpi_) +
                        ::win32::SystemMetricForDpi(SM_CXPADDEDBORDER, dpi_);
    for (const base::ScreenRect& work : ::win32::WorkAreas()) {
      if (!base::TitleBarReachable(stored, caption, std::span(&work, 1))) continue;
      const base::ScreenRect placed = fit(stored, work);
      WINDOWPLACEMENT wp{};
      wp.length = sizeof wp;
      GetWindowPlacement(handle_, &wp);
      wp.rcNormalPosition = RECT{placed.Left, placed.Top, placed.Right, placed.Bottom};
      wp.showCmd = SW_HIDE;
      SetWindowPlacement(handle_, &wp);
      return;
    }
    stored_unreachable = true;
  }
  // Centred on the display that holds the mouse pointer; on the primary one
  // when the stored place is on none.
  base::ScreenRect work = ::win32::PrimaryWorkArea();
  if (!stored_unreachable) {
    POINT cursor{};
    GetCursorPos(&cursor);
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (GetMonitorInfoW(MonitorFromPoint(cursor, MONITOR_DEFAULTTOPRIMARY), &mi)) work = ToScreenRect(mi.rcWork);
  }
  // On a small screen the window takes what there is, down to its minimum.
  const base::ScreenRect r = fit({0, 0, frame.right - frame.left, frame.bottom - frame.top}, work);
  SetWindowPos(handle_, nullptr, work.Left + std::max(0, (work.Width() - r.Width()) / 2),
               work.Top + std::max(0, (work.Height() - r.Height()) / 2), r.Width(), r.Height(),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void TfrmPixcheck::SaveSettings() {
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  if (GetWindowPlacement(handle_, &wp)) {
    const RECT& r = wp.rcNormalPosition;
    settings_.Bounds = viewer::ViewerSettings::Frame{r.left, r.top, r.right - r.left, r.bottom - r.top};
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
