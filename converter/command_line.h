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

// Splits a command line into arguments: blanks (the space and the control
// characters) separate them; a stretch in double quotes may hold blanks;
// the quotes are dropped, and quotes with nothing in them make no argument.
// A backslash is a character like any other, also before a quote, so
// "/out:C:\dir\" is the folder C:\dir\. The first argument is the program.
// Every argument of the converter is read so: the settings path and the
// switches after it alike.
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

// The usage text, lines separated by "\r\n": the forms of the command
// line, every switch and every exit code.
std::string UsageText();

}  // namespace converter
