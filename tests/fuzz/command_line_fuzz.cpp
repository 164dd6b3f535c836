// The converter's command line as Windows hands it over: UTF-16 text turned
// into UTF-8 at the boundary, then split into arguments (SplitCommandLine:
// blanks separate, quotes group and go, any argument quoted comes back
// unchanged) and checked for an unattended run.
//
// Input: the command line as UTF-16 code units (little-endian); the same
// bytes are also split as UTF-8 text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf.h"
#include "converter/command_line.h"
#include "converter/conversion_run.h"
#include "fuzz_support.h"

namespace {

bool Blank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// An argument quoted: in quotes as it stands (an argument never holds one).
std::string Quote(std::string_view arg) { return "\"" + std::string(arg) + "\""; }

void CheckSplit(std::string_view line) {
  const std::vector<std::string> args = converter::SplitCommandLine(line);
  for (const std::string& arg : args) FUZZ_CHECK(!arg.empty() && arg.find('"') == std::string::npos);
  if (line.find('"') == std::string_view::npos) {
    // Without quotes: the runs of non-blanks, backslashes and all.
    std::vector<std::string> runs;
    for (size_t i = 0; i < line.size(); ++i) {
      if (Blank(line[i])) continue;
      if (i == 0 || Blank(line[i - 1])) runs.emplace_back();
      runs.back() += line[i];
    }
    FUZZ_CHECK(args == runs);
  }
  // Every argument after the program, quoted, comes back
  // unchanged.
  if (!args.empty()) {
    std::string quoted = "program";
    for (size_t i = 1; i < args.size(); ++i) quoted += " " + Quote(args[i]);
    std::vector<std::string> expected = args;
    expected[0] = "program";
    FUZZ_CHECK(converter::SplitCommandLine(quoted) == expected);
  }
  FUZZ_CHECK(converter::IsSilentRequest(args) == (args.size() > 1 && args[1] == "-s"));

  // Only "-s" converts; only an unattended run has switches, and a wrong
  // switch leaves none but /quiet in force.
  const converter::CommandLine parsed = converter::ParseCommandLine(args);
  FUZZ_CHECK((parsed.Mode == converter::StartMode::Silent) == converter::IsSilentRequest(args));
  if (parsed.Mode != converter::StartMode::Silent) {
    FUZZ_CHECK(parsed.UsageError.empty() && parsed.SettingsPath.empty());
    FUZZ_CHECK(parsed.Switches == converter::SilentSwitches{});
  } else if (!parsed.UsageError.empty()) {
    converter::SilentSwitches quiet_only;
    quiet_only.Quiet = parsed.Switches.Quiet;
    FUZZ_CHECK(parsed.Switches == quiet_only);
  } else if (parsed.Switches.Visibility == converter::Visibility::Hidden) {
    FUZZ_CHECK(parsed.Switches.StartAtLaunch != false && parsed.Switches.ExitAtEnd != false &&
               parsed.Switches.ExitOnControlKey != false);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string wide(size / 2, u'\0');
  for (size_t i = 0; i < wide.size(); ++i) wide[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
  const std::string utf8 = base::Utf16ToUtf8(wide);
  // UTF-8 made here is well-formed: it goes back unchanged.
  FUZZ_CHECK(base::Utf16ToUtf8(base::Utf8ToUtf16(utf8)) == utf8);
  bool well_formed = true;
  for (size_t i = 0; i < wide.size(); ++i) {
    const char16_t c = wide[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      well_formed = false;
    }
  }
  if (well_formed) FUZZ_CHECK(base::Utf8ToUtf16(utf8) == wide);
  CheckSplit(utf8);

  // The bytes as UTF-8 from elsewhere (a script's argument list, a path):
  // ill-formed parts become U+FFFD once and stay so.
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string cleaned = base::Utf16ToUtf8(base::Utf8ToUtf16(bytes));
  FUZZ_CHECK(base::Utf16ToUtf8(base::Utf8ToUtf16(cleaned)) == cleaned);
  CheckSplit(bytes);
  return 0;
}
