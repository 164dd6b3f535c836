#include "viewer/win32/pixcheck_services.h"

#include <cstring>
#include <exception>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "base/utf.h"
#include "base/win32/handles.h"

namespace imagefinder::win32 {

cv::Mat CaptureScreen(const RECT& bounds) {
  const int width = bounds.right - bounds.left;
  const int height = bounds.bottom - bounds.top;
  if (width <= 0 || height <= 0) return {};
  HDC screen = GetDC(nullptr);
  if (!screen) return {};
  cv::Mat bgr;
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;  // top row first
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  ::win32::UniqueGdiObject bitmap(CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (mem && bitmap && bits) {
    HGDIOBJ old = SelectObject(mem, bitmap.Get());
    if (BitBlt(mem, 0, 0, width, height, screen, bounds.left, bounds.top, SRCCOPY | CAPTUREBLT)) {
      GdiFlush();
      try {
        cv::cvtColor(cv::Mat(height, width, CV_8UC4, bits), bgr, cv::COLOR_BGRA2BGR);
      } catch (const std::exception&) {
        bgr = cv::Mat();
      }
    }
    SelectObject(mem, old);
  }
  if (mem) DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return bgr;
}

std::map<std::string, std::string> ReadStringValues(const std::string& key) {
  std::map<std::string, std::string> values;
  HKEY raw = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, base::Widen(key).c_str(), 0, KEY_QUERY_VALUE, &raw) != ERROR_SUCCESS)
    return values;
  ::win32::UniqueKey k(raw);
  for (DWORD index = 0;; ++index) {
    std::vector<wchar_t> name(16384);
    DWORD name_size = static_cast<DWORD>(name.size());
    DWORD type = 0;
    DWORD data_size = 0;
    const LONG rc = RegEnumValueW(k.Get(), index, name.data(), &name_size, nullptr, &type, nullptr, &data_size);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc != ERROR_SUCCESS || type != REG_SZ) continue;
    std::vector<wchar_t> data(data_size / sizeof(wchar_t) + 1, L'\0');
    DWORD size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    const std::wstring wname(name.data(), name_size);
    if (RegQueryValueExW(k.Get(), wname.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
      continue;
    // The stored text may or may not end with its NUL.
    values[base::Narrow(wname)] = base::Narrow(data.data());
  }
  return values;
}

bool WriteStringValues(const std::string& key, const std::map<std::string, std::string>& values) {
  HKEY raw = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, base::Widen(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                      nullptr, &raw, nullptr) != ERROR_SUCCESS)
    return false;
  ::win32::UniqueKey k(raw);
  bool ok = true;
  for (const auto& [name, value] : values) {
    const std::wstring data = base::Widen(value);
    ok &= RegSetValueExW(k.Get(), base::Widen(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                         static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
  }
  return ok;
}

bool SetClipboardText(HWND owner, const std::string& text) {
  const std::wstring wide = base::Widen(text);
  const size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!memory) return false;
  void* p = GlobalLock(memory);
  if (!p) {
    GlobalFree(memory);
    return false;
  }
  std::memcpy(p, wide.c_str(), bytes);
  GlobalUnlock(memory);
  if (!OpenClipboard(owner)) {
    GlobalFree(memory);
    return false;
  }
  EmptyClipboard();
  // The clipboard owns the memory once it takes it.
  const bool ok = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
  if (!ok) GlobalFree(memory);
  CloseClipboard();
  return ok;
}

std::wstring FileFilter(std::initializer_list<const char*> parts) {
  std::wstring f;
  for (const char* part : parts) {
    f += base::Widen(part);
    f.push_back(L'\0');
  }
  f.push_back(L'\0');
  return f;
}

OPENFILENAMEW FileDialog(HWND owner, const std::wstring& filter, std::vector<wchar_t>& file,
                         const std::wstring& folder) {
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  return ofn;
}

void ShowError(HWND owner, const std::string& text) {
  MessageBoxW(owner, base::Widen(text).c_str(), L"Pixcheck", MB_OK | MB_ICONERROR);
}

}  // namespace imagefinder::win32
