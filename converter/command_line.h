#pragma once
// The converter's command line: which start it asks for (the wizard, an
// unattended conversion, the usage text) and the switches that follow the
// settings path of an unattended conversion.
//
//   Cwvpack.exe -s <settings file> [switches]
//   Cwvpack.exe /?        (also -?, /help, -help)
//
// A switch starts with "/" or "-", its name and value are compared without
// regard to case, and each may be given once. Only a first argument of
// exactly "-s" converts; "/s", "-S" and "-s<path>" open the wizard.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "converter/settings_file.h"

namespace converter {

enum class StartMode {
  Wizard,  // any command line that asks for nothing below
  Silent,  // "-s" and a settings path: the unattended conversion
  Help,    // "/?": the usage text, nothing converted
};

// What the switches after the settings path ask for; nothing where a switch
// was not given.
struct SilentSwitches {
  bool Quiet = false;                        // /quiet: no window, no box; texts go to the caller
  std::optional<bool> Companions;            // /companions:yes|no
  std::optional<std::string> Out;            // /out:<path>, a file or a folder
  std::optional<converter::Visibility> Visibility;  // /visibility:hidden|tray
  std::optional<bool> StartAtLaunch;         // /start:on|off
  std::optional<bool> ExitAtEnd;             // /exit:on|off
  std::optional<bool> ExitOnControlKey;      // /ctrlkey:on|off

  bool operator==(const SilentSwitches&) const = default;
};

struct CommandLine {
  StartMode Mode = StartMode::Wizard;
  // The argument after "-s"; empty when there is none (or only switches
  // follow "-s").
  std::string SettingsPath;
  SilentSwitches Switches;
  // Empty when the switches are all right; otherwise a sentence that names
  // the offending switch. Nothing may be converted then.
  std::string UsageError;
};

// Splits a command line into arguments by the rules of the C runtime and
// CommandLineToArgvW: spaces and tabs separate arguments outside double
// quotes, and the quotes are dropped. The first argument (the program) ends
// at the first blank, or when it starts with a quote at the next quote, and
// takes backslashes as they stand. In the others, 2n backslashes before a
// quote are n backslashes and the quote opens or closes; 2n+1 are n and a
// quote character; backslashes before anything else stay as they are; two
// quotes inside quotes are one quote character and end the quoted stretch.
// An empty pair of quotes is an empty argument.
std::vector<std::string> SplitCommandLine(std::string_view command_line);

// True when the first argument after the program is exactly "-s".
bool IsSilentRequest(const std::vector<std::string>& args);

// Reads the arguments (args[0] is the program itself). A first argument
// "-s" takes the next one as the settings path unless that one is a known
// switch; the rest are switches. /quiet is taken from the arguments even
// when another switch is wrong, so that the usage error goes where the
// caller reads.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The run options that the switches ask for where they are given, applied
// on top of stored: hidden turns the three others on. Empty when the
// switches contradict the visibility rule (hidden with one of the three
// said off, or stored hidden and one said off): then error names the switch.
std::optional<ConversionOptions> ApplySwitches(const SilentSwitches& switches, const ConversionOptions& stored,
                                               std::string& error);

// How to write a /out folder whose closing quote the argument rules took as
// a character because a backslash stood before it ("/out:C:\dir\" gives
// C:\dir"): the value with its last backslash doubled, or without it. out is
// the value as it arrived.
std::string QuoteTakenAdvice(const std::string& out);

// The usage text, lines separated by "\r\n": the forms of the command
// line, every switch and every exit code.
std::string UsageText();

}  // namespace converter
