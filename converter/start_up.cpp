#include "converter/start_up.h"

#include "converter/command_line.h"

namespace converter {

StartPath ChooseStart(InstanceProbe& probe, const std::vector<std::string>& args) {
  StartPath start;
  // The usage text converts nothing and opens no window: no other program
  // keeps it from being written.
  if (ParseCommandLine(args).Mode == StartMode::Help) {
    start.Path = StartPath::Kind::Windowless;
    return start;
  }
  bool window_found = false;
  if (auto exit_code = ProbeSingleInstance(probe, args, &window_found)) {
    start.Path = StartPath::Kind::End;
    start.ExitCode = *exit_code;
    // An unattended run under /quiet says why it converted nothing.
    if (*exit_code != 0) start.Line = ProbeRefusalLine(args, window_found);
    return start;
  }
  start.Path = NeedsNoWindow(args) ? StartPath::Kind::Windowless : StartPath::Kind::Window;
  return start;
}

std::optional<int> ProbeSingleInstance(InstanceProbe& probe, const std::vector<std::string>& args,
                                       bool* window_found) {
  if (probe.MutexExists(std::string(kProbedMutex))) {
    const bool found = probe.BringForward(std::string(kWindowClass));
    if (window_found) *window_found = found;
    return IsSilentRequest(args) ? 1 : 0;
  }
  probe.HoldMutex(std::string(kHeldMutex));
  return std::nullopt;
}

bool NeedsNoWindow(const std::vector<std::string>& args) {
  const CommandLine line = ParseCommandLine(args);
  return line.Mode == StartMode::Help || (line.Mode == StartMode::Silent && line.Switches.Quiet);
}

std::string NoWindowLine(const std::vector<std::string>& args, const std::string& reason) {
  const CommandLine line = ParseCommandLine(args);
  const std::string prefix =
      line.Mode == StartMode::Silent && !line.SettingsPath.empty() ? line.SettingsPath + ": " : std::string();
  return prefix + "エラー: " + std::string(kNoWindowText) + (reason.empty() ? "" : reason) +
         std::string(kNoWindowAdvice);
}

std::optional<std::string> ProbeRefusalLine(const std::vector<std::string>& args, bool window_found) {
  const CommandLine line = ParseCommandLine(args);
  if (line.Mode != StartMode::Silent || !line.Switches.Quiet) return std::nullopt;
  const std::string prefix = line.SettingsPath.empty() ? std::string() : line.SettingsPath + ": ";
  return prefix + "エラー: " + std::string(kProbedMutexHeldText) +
         std::string(window_found ? kProbedWindowAdvice : kProbedMutexAdvice);
}

}  // namespace converter
