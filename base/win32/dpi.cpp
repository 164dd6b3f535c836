#include "base/win32/dpi.h"

#include <algorithm>

#include "base/utf.h"
#include "base/win32/system_library.h"

namespace win32 {
namespace {

// Null when user32 lacks the export, so callers test the result first. F must match the export's
// signature exactly, since nothing checks the cast. The module handle is borrowed and must not be
// freed.
template <typename F>
F UserFunction(const char* name) {
  static HMODULE user32 = GetModuleHandleW(L"user32.dll");
  return user32 ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(user32, name))) : nullptr;
}

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetDpiForSystemFn = UINT(WINAPI*)();
using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
using GetThreadDpiAwarenessContextFn = DPI_AWARENESS_CONTEXT(WINAPI*)();
using GetAwarenessFromDpiAwarenessContextFn = DPI_AWARENESS(WINAPI*)(DPI_AWARENESS_CONTEXT);
using AreDpiAwarenessContextsEqualFn = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT, DPI_AWARENESS_CONTEXT);
// shcore.dll, Windows 8.1: GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y).
using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);

base::ScreenRect FromRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// Declared ahead because Monitors passes it on before its definition below.
BOOL CALLBACK AddMonitor(HMONITOR handle, HDC, LPRECT, LPARAM data);

}  // namespace

// MulDiv multiplies in 64 bits and rounds to nearest: 15 units at 120 DPI are 18.75, so 19 pixels.
int ScaleForDpi(int value, UINT dpi) { return MulDiv(value, static_cast<int>(dpi), kLayoutDpi); }

UINT SystemDpi() {
  if (auto f = UserFunction<GetDpiForSystemFn>("GetDpiForSystem")) return f();
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : kLayoutDpi;
}

UINT DpiForWindow(HWND window) {
  if (auto f = UserFunction<GetDpiForWindowFn>("GetDpiForWindow")) {
    // Zero is the answer for an invalid window handle.
    if (const UINT dpi = f(window)) return dpi;
  }
  return SystemDpi();
}

UINT DpiForMonitor(HMONITOR monitor) {
  // The library stays loaded for the life of the process, because the function pointer kept beside
  // it points into it.
  static HMODULE shcore = LoadSystemLibrary(L"shcore.dll");
  static auto f = shcore ? reinterpret_cast<GetDpiForMonitorFn>(
                               reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")))
                         : nullptr;
  UINT x = 0, y = 0;
  if (f && monitor && SUCCEEDED(f(monitor, 0 /* MDT_EFFECTIVE_DPI */, &x, &y)) && y > 0) return y;
  return SystemDpi();
}

int SystemMetricForDpi(int index, UINT dpi) {
  if (auto f = UserFunction<GetSystemMetricsForDpiFn>("GetSystemMetricsForDpi")) return f(index, dpi);
  // GetSystemMetrics answers for the system DPI, so its value is rescaled from there: 20 pixels at
  // a system DPI of 96 become 30 at 144.
  return MulDiv(GetSystemMetrics(index), static_cast<int>(dpi), static_cast<int>(SystemDpi()));
}

int ButtonRowHeight(int height96, UINT dpi) {
  // A 16-unit row at 144 DPI scales to 24 pixels, but a glyph of 25 pixels raises it to 27.
  return std::max(ScaleForDpi(height96, dpi), SystemMetricForDpi(SM_CYMENUCHECK, dpi) + 2);
}

SIZE WindowSizeForClient(SIZE client, DWORD style, DWORD ex_style, bool menu, UINT dpi) {
  RECT r{0, 0, client.cx, client.cy};
  if (auto f = UserFunction<AdjustWindowRectExForDpiFn>("AdjustWindowRectExForDpi")) {
    f(&r, style, menu, ex_style, dpi);
  } else {
    // The older call takes no DPI, so here the borders do not follow `dpi`.
    AdjustWindowRectEx(&r, style, menu, ex_style);
  }
  // The frame grows outward from 0,0, so left and top may be negative and the size is a
  // difference, not right and bottom.
  return {r.right - r.left, r.bottom - r.top};
}

HICON LoadIconOfSize(HINSTANCE instance, int id, int size) {
  // comctl32.dll of the program's manifest (version 6), already loaded for
  // the common controls; Windows Vista and later have the function.
  using LoadIconWithScaleDownFn = HRESULT(WINAPI*)(HINSTANCE, PCWSTR, int, int, HICON*);
  static HMODULE comctl32 = GetModuleHandleW(L"comctl32.dll");
  static auto scale_down = comctl32 ? reinterpret_cast<LoadIconWithScaleDownFn>(reinterpret_cast<void*>(
                                          GetProcAddress(comctl32, "LoadIconWithScaleDown")))
                                    : nullptr;
  HICON icon = nullptr;
  if (scale_down && SUCCEEDED(scale_down(instance, MAKEINTRESOURCEW(id), size, size, &icon)) && icon) return icon;
  // Elsewhere the image nearest in size, stretched where it differs.
  return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

std::string ThreadDpiAwarenessName() {
  auto get = UserFunction<GetThreadDpiAwarenessContextFn>("GetThreadDpiAwarenessContext");
  auto awareness = UserFunction<GetAwarenessFromDpiAwarenessContextFn>("GetAwarenessFromDpiAwarenessContext");
  if (!get || !awareness) return "unknown";
  const DPI_AWARENESS_CONTEXT context = get();
  if (auto equal = UserFunction<AreDpiAwarenessContextsEqualFn>("AreDpiAwarenessContextsEqual")) {
    // Version 2 has to be recognized by its context, since the awareness value below is plain
    // per-monitor for both versions.
    if (equal(context, DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) return "per-monitor-v2";
  }
  switch (awareness(context)) {
    case DPI_AWARENESS_UNAWARE: return "unaware";
    case DPI_AWARENESS_SYSTEM_AWARE: return "system";
    case DPI_AWARENESS_PER_MONITOR_AWARE: return "per-monitor";
    default: return "unknown";
  }
}

std::vector<Monitor> Monitors() {
  std::vector<Monitor> found;
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&found));
  std::stable_sort(found.begin(), found.end(), [](const Monitor& a, const Monitor& b) {
    // Being primary outranks position; displays with the same left edge go from top to bottom.
    if (a.Primary != b.Primary) return a.Primary;
    return a.Bounds.Left != b.Bounds.Left ? a.Bounds.Left < b.Bounds.Left : a.Bounds.Top < b.Bounds.Top;
  });
  return found;
}

std::vector<base::Display> Displays() {
  std::vector<base::Display> displays;
  for (const Monitor& m : Monitors()) displays.push_back({m.Bounds, m.Work, m.Dpi, m.Primary, m.DeviceName});
  return displays;
}

std::vector<base::ScreenRect> WorkAreas() {
  std::vector<base::ScreenRect> areas;
  for (const Monitor& m : Monitors()) areas.push_back(m.Work);
  return areas;
}

base::ScreenRect PrimaryWorkArea() {
  RECT work{};
  if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) return FromRect(work);
  // The fallback is the whole primary screen, including any space the taskbar takes.
  return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

}  // namespace win32

namespace win32 {
namespace {

BOOL CALLBACK AddMonitor(HMONITOR handle, HDC, LPRECT, LPARAM data) {
  MONITORINFOEXW info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(handle, &info)) {
    info.szDevice[CCHDEVICENAME - 1] = L'\0';
    reinterpret_cast<std::vector<Monitor>*>(data)->push_back({handle, FromRect(info.rcMonitor),
                                                              FromRect(info.rcWork),
                                                              (info.dwFlags & MONITORINFOF_PRIMARY) != 0,
                                                              DpiForMonitor(handle), base::Narrow(info.szDevice)});
  }
  return TRUE;
}

}  // namespace
}  // namespace win32
