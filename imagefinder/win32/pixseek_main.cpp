// Pixseek.exe: started by a generated player with a template path, a search
// image path, a method number and a threshold offset; publishes the result
// line in the caption of its hidden window and ends 60 s after its start.
// It shows nothing, prints nothing and always exits with 0.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "base/utf.h"
#include "imagefinder/win32/uniPixseek.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  // No system box for a path on a drive without a medium, and none of the
  // image libraries' warnings on output handles that a caller may have
  // passed us: failures appear only in the result line.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  std::cout.rdbuf(nullptr);
  std::cerr.rdbuf(nullptr);
  std::clog.rdbuf(nullptr);
  std::freopen("NUL", "w", stdout);
  std::freopen("NUL", "w", stderr);
  try {
    // The runtime's splitting of the command line: blanks separate the
    // arguments, double quotes group a path with blanks and are dropped.
    std::vector<std::string> args;
    for (int i = 1; i < __argc; ++i) args.push_back(base::Narrow(__wargv[i]));
    imagefinder::win32::RunPixseek(instance, args);
  } catch (...) {
    // Nothing to report to: the caller reads only the caption.
  }
  return 0;
}
