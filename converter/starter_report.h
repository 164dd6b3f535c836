#pragma once
// What the converter tells the console program that started it
// (Cwvpack.com) through a pipe that it inherits: which files the run would
// leave behind if it ended now, and, as its last word, the exit code it ends
// with. A converter that ends without that word (killed, crashed) did not
// finish its run, whatever exit code the system reports for it (a process
// killed under Wine reads as 0).
//
// Each message is one line of UTF-8 ending in LF.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace converter {

// The environment variable through which the starter names the pipe's
// handle (its value in decimal) to the converter; the converter removes it
// at once, so nothing that it starts sees it.
inline constexpr std::string_view kStarterReportVariable = "CWVPACK_STARTER_REPORT";

// The run would leave the file behind if it ended now.
std::string LeaveMessage(const std::string& path);
// The files named so far are gone (or the next conversion takes them over).
inline constexpr std::string_view kClearMessage = "clear\n";
// The converter ends normally with the exit code.
std::string DoneMessage(int exit_code);

// What a starter read: the exit code of a converter that finished (nothing
// when it did not), and the files named and not cleared since, in order,
// each once.
struct StarterReport {
  std::optional<int> ExitCode;
  std::vector<std::string> Leftovers;
};
StarterReport ReadStarterReport(std::string_view bytes);

// The caller's line of a converter that ended without finishing: that the
// conversion did not finish and no executable was written, what it may
// have left behind, and what to do. It starts as the lines of the run do
// (the settings path of "-s").
std::string UnfinishedLine(const std::vector<std::string>& args, const std::vector<std::string>& leftovers);

}  // namespace converter
