// Cwvpack.exe: the converter's program entry.
//
// A start first probes for another process that holds the probed mutex; if
// one does, a running wizard window is brought forward and this start ends
// (an unattended run under /quiet with a line that says why).
// Otherwise the converter holds its own mutex for its whole life. A start
// that needs no window (the unattended run under /quiet, the usage text)
// runs without any; every other creates the wizard window (whose creation
// runs an unattended conversion when the command line asks for one) and
// runs the message loop, or, where no window can be created (no display),
// tells the caller so and ends with code 1.

#include <windows.h>
#include <commctrl.h>

#include "base/system_error.h"
#include "base/utf.h"
#include "converter/conversion_run.h"
#include "converter/win32/application.h"
#include "converter/win32/caller_output.h"
#include "converter/win32/system_services.h"
#include "converter/win32/uniCwvpack.h"
#include "converter/win32/windowless_run.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  const std::vector<std::string> args = converter::SplitCommandLine(base::Narrow(GetCommandLineW()));

  win32::WinInstanceProbe probe;
  if (auto exit_code = converter::ProbeSingleInstance(probe, args)) {
    // An unattended run under /quiet says why it converted nothing.
    if (auto line = converter::ProbeRefusalLine(args); line && *exit_code != 0) win32::CallerOutput().WriteLine(*line);
    return *exit_code;
  }

  if (converter::NeedsNoWindow(args)) return win32::RunWithoutWindow(instance, args);

  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);

  win32::Application app(instance, std::string(converter::kApplicationTitle));
  if (!app.Handle()) {
    const DWORD error = app.CreationError();
    const std::string reason = error ? base::SystemErrorText(static_cast<int>(error)) : std::string();
    win32::CallerOutput().WriteLine(converter::NoWindowLine(args, reason));
    return static_cast<int>(converter::ExitCode::Unexpected);
  }
  win32::TfrmCwvpack form(app);
  form.Create(args);
  return app.Run();
}
