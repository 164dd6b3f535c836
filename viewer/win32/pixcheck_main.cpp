// Pixcheck.exe: the match viewer for macro authors. Shows what Pixseek finds
// for a template, a search image, a method and T, on the same code.
//   Pixcheck.exe [template] [search image] [method] [T]

#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "base/system_error.h"
#include "base/utf.h"
#include "base/win32/caller_output.h"
#include "viewer/texts.h"
#include "viewer/win32/uniPixcheck.h"

namespace texts = imagefinder::viewer::texts;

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
  } catch (const imagefinder::win32::NoWindow& e) {
    // No display: no box can say it either, so the caller reads it (its
    // console, or a line on the standard error it gave).
    const std::string reason = e.Code() ? base::SystemErrorText(static_cast<int>(e.Code())) : std::string();
    win32::CallerOutput().WriteLine(texts::Fill(texts::kNoWindowLine, {reason}));
    return 1;
  } catch (const std::exception& e) {
    if (!MessageBoxW(nullptr, base::Widen(e.what()).c_str(), L"Pixcheck", MB_OK | MB_ICONERROR))
      win32::CallerOutput().WriteLine(texts::Fill(texts::kErrorLine, {e.what()}));
    return 1;
  }
}
