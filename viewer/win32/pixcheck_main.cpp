// Pixcheck.exe: the match viewer for macro authors. Shows what Pixseek finds
// for a template, a search image, a method and T, on the same code.
//   Pixcheck.exe [template] [search image] [method] [T]

#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "base/utf.h"
#include "viewer/win32/uniPixcheck.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show_command) {
  // No system box for a path on a drive without a medium: a file that
  // cannot be read is reported in the window.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS | ICC_BAR_CLASSES};
  InitCommonControlsEx(&icc);
  try {
    // The runtime's splitting of the command line, as Pixseek's.
    std::vector<std::string> args;
    for (int i = 1; i < __argc; ++i) args.push_back(base::Narrow(__wargv[i]));
    return imagefinder::win32::RunPixcheck(instance, args, show_command);
  } catch (const std::exception& e) {
    MessageBoxW(nullptr, base::Widen(e.what()).c_str(), L"Pixcheck", MB_OK | MB_ICONERROR);
    return 1;
  }
}
