// Cwvpack.exe: the converter's program entry.
//
// A start first probes for another process that holds the probed mutex; if
// one does, a running wizard window is brought forward and this start ends
// (an unattended run under /quiet with a line that says why).
// Otherwise the converter holds its own mutex for its whole life, creates the
// wizard window (whose creation runs an unattended conversion when the
// command line asks for one) and runs the message loop.

#include <windows.h>
#include <commctrl.h>

#include "base/utf.h"
#include "converter/conversion_run.h"
#include "converter/win32/application.h"
#include "converter/win32/caller_output.h"
#include "converter/win32/system_services.h"
#include "converter/win32/uniCwvpack.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  const std::vector<std::string> args = converter::SplitCommandLine(base::Narrow(GetCommandLineW()));

  win32::WinInstanceProbe probe;
  if (auto exit_code = converter::ProbeSingleInstance(probe, args)) {
    // An unattended run under /quiet says why it converted nothing.
    if (auto line = converter::ProbeRefusalLine(args); line && *exit_code != 0) win32::CallerOutput().WriteLine(*line);
    return *exit_code;
  }

  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);

  win32::Application app(instance, std::string(converter::kApplicationTitle));
  win32::TfrmCwvpack form(app);
  form.Create(args);
  return app.Run();
}
