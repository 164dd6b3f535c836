#include "converter/win32/windowless_run.h"

#include "converter/conversion_run.h"
#include "converter/unattended_view.h"
#include "converter/win32/application.h"
#include "converter/win32/message_boxes.h"
#include "converter/win32/registry_options.h"
#include "converter/win32/system_services.h"
#include "stubcipher/Blowfish.h"

namespace win32 {

int RunWithoutWindow(HINSTANCE instance, const std::vector<std::string>& args) {
  Application app(instance, std::string(converter::kApplicationTitle), false);
  converter::UnattendedView view;
  // Under /quiet every text goes to the caller; the usage text comes in an
  // ownerless box only when nobody reads what the program writes.
  WinMessageBoxes boxes([] { return HWND{}; }, [&app] { return app.Title(); });
  RegistryOptionStore options{std::string(converter::kOptionsKey)};
  WinSystemServices system(app, [] { return HWND{}; });
  stubcipher::TBlowfish blowfish;
  converter::ConversionRun run(view, boxes, options, system, blowfish);
  run.ReportErrors([&] { run.FormCreate(args); });
  return app.Terminated() ? app.ExitCode() : static_cast<int>(run.Failure);
}

}  // namespace win32
