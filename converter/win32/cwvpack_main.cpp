// Cwvpack.exe: the converter's program entry. The path a start takes is
// chosen in converter/start_up.h; this file carries each one out.

#include <windows.h>
#include <commctrl.h>

#include "base/system_error.h"
#include "base/utf.h"
#include "converter/start_up.h"
#include "converter/starter_report.h"
#include "converter/win32/application.h"
#include "base/win32/caller_output.h"
#include "converter/win32/starter_pipe.h"
#include "converter/win32/system_services.h"
#include "converter/win32/uniCwvpack.h"
#include "converter/win32/windowless_run.h"

namespace {

// Runs the start that the arguments ask for; its exit code.
int Start(HINSTANCE instance, const std::vector<std::string>& args) {
  win32::WinInstanceProbe probe;
  const converter::StartPath start = converter::ChooseStart(probe, args);
  switch (start.Path) {
    case converter::StartPath::Kind::End:
      if (start.Line) win32::CallerOutput().WriteLine(*start.Line);
      return start.ExitCode;
    case converter::StartPath::Kind::Windowless:
      return win32::RunWithoutWindow(instance, args);
    case converter::StartPath::Kind::Window:
      break;
  }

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

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  win32::OpenStarterPipe();
  const int exit_code = Start(instance, converter::SplitCommandLine(base::Narrow(GetCommandLineW())));
  // The last word to Cwvpack.com: the run finished, with this code.
  win32::TellStarter(converter::DoneMessage(exit_code));
  return exit_code;
}
