#pragma once
// What the wizard tests share: settings files and folders, the stored
// options, finding controls, and screenshots.

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/utf.h"
#include "tests/win/win_harness.h"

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

// A screenshot of the window in build/windows/screenshots, for people to look at.
inline void SaveScreenshot(HWND window, const std::string& name) {
  harness::SaveScreenshot(window, kDist + "../screenshots/", name, 300);
}

inline void ForgetStoredOptions() { RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Velmora"); }

}  // namespace wizard_fixtures
