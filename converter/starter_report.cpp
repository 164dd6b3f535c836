#include "converter/starter_report.h"

#include <algorithm>
#include <charconv>

#include "converter/command_line.h"
#include "converter/texts.h"

namespace converter {
namespace {

constexpr std::string_view kLeave = "leave ";
constexpr std::string_view kDone = "done ";

}  // namespace

std::string LeaveMessage(const std::string& path) { return std::string(kLeave) + path + "\n"; }

std::string DoneMessage(int exit_code) { return std::string(kDone) + std::to_string(exit_code) + "\n"; }

StarterReport ReadStarterReport(std::string_view bytes) {
  StarterReport report;
  // Only whole lines count: a converter killed in the middle of a message
  // said nothing with it.
  for (size_t end; (end = bytes.find('\n')) != std::string_view::npos; bytes.remove_prefix(end + 1)) {
    const std::string_view line = bytes.substr(0, end);
    if (line.substr(0, kLeave.size()) == kLeave) {
      const std::string path(line.substr(kLeave.size()));
      if (std::find(report.Leftovers.begin(), report.Leftovers.end(), path) == report.Leftovers.end())
        report.Leftovers.push_back(path);
    } else if (line == kClearMessage.substr(0, kClearMessage.size() - 1)) {
      report.Leftovers.clear();
    } else if (line.substr(0, kDone.size()) == kDone) {
      int code = 0;
      const std::string_view digits = line.substr(kDone.size());
      const auto [at, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
      if (ec == std::errc() && at == digits.data() + digits.size()) report.ExitCode = code;
    }
  }
  return report;
}

std::string UnfinishedLine(const std::vector<std::string>& args, const std::vector<std::string>& leftovers) {
  const CommandLine line = ParseCommandLine(args);
  std::string text = line.Mode == StartMode::Silent && !line.SettingsPath.empty() ? line.SettingsPath + ": " : "";
  text += "エラー: " + std::string(kUnfinishedText);
  if (leftovers.empty()) {
    text += std::string(kUnfinishedNothingLeftText);
  } else {
    std::string names;
    for (const std::string& path : leftovers) names += (names.empty() ? "" : "、") + path;
    text += std::string(kUnfinishedLeftBefore) + names + std::string(kUnfinishedLeftAfter);
  }
  return text + std::string(kUnfinishedAdvice);
}

}  // namespace converter
