#pragma once
// What the wizard tests share: settings files and folders, the stored
// options, finding controls, and screenshots.

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/utf.h"

namespace wizard_fixtures {

inline const std::string kDist = CWV_DIST_DIR;
inline const wchar_t kFormKey[] = L"Software\\Velmora\\Cwvpack\\Form";

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(base::PathFromUtf8(path), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(base::PathFromUtf8(path), std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline bool Exists(const std::string& path) { return std::filesystem::exists(base::PathFromUtf8(path)); }

// A settings file as the macro tool writes it: the header with its signature
// tail at bytes 2-15, then command lines. With notepop, byte 181 of the
// header is "1" (a message is shown during playback).
inline std::string SettingsFile(bool notepop = false) {
  std::string header = "Clickweaver\xC3\xDE\xB0\xC0";
  header.resize(200, '0');
  if (notepop) header[180] = '1';
  std::string text = header + "\r\n";
  for (int i = 0; i < 6; ++i) text += "0001,0002,0003,\x83\x4E\x83\x8A\x83\x62\x83\x4E,100,200\r\n";
  return text;
}

inline std::string TempFolder() {
  wchar_t buf[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, buf);
  return base::Narrow(std::wstring(buf, n));
}

struct FindContext {
  int id;
  HWND found;
};

inline BOOL CALLBACK MatchControl(HWND w, LPARAM lp) {
  auto* c = reinterpret_cast<FindContext*>(lp);
  if (GetDlgCtrlID(w) != c->id) return TRUE;
  c->found = w;
  return FALSE;
}

inline HWND FindControl(HWND root, int id) {
  FindContext ctx{id, nullptr};
  EnumChildWindows(root, MatchControl, reinterpret_cast<LPARAM>(&ctx));
  return ctx.found;
}

// Saves the window as it shows on the screen, as a 24-bit BMP that the test
// script turns into PNG.
inline void SaveScreenshot(HWND window, const std::string& name) {
  std::string folder = kDist + "../screenshots/";
  CreateDirectoryW(base::Widen(folder).c_str(), nullptr);
  Sleep(300);  // let the page paint
  RECT r;
  GetWindowRect(window, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  GdiFlush();
  const DWORD stride = (w * 3 + 3) & ~3;
  BITMAPFILEHEADER fh{};
  fh.bfType = 0x4D42;
  fh.bfOffBits = sizeof fh + sizeof bi.bmiHeader;
  fh.bfSize = fh.bfOffBits + stride * h;
  std::ofstream out(base::PathFromUtf8(folder + name + ".bmp"), std::ios::binary);
  out.write(reinterpret_cast<const char*>(&fh), sizeof fh);
  out.write(reinterpret_cast<const char*>(&bi.bmiHeader), sizeof bi.bmiHeader);
  out.write(static_cast<const char*>(bits), stride * h);
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
}


inline void ForgetStoredOptions() { RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Velmora"); }

}  // namespace wizard_fixtures
