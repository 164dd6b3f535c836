#include "converter/command_line.h"

#include <gtest/gtest.h>

using converter::CommandLine;
using converter::ConversionOptions;
using converter::SilentSwitches;
using converter::StartMode;
using converter::Visibility;
using Args = std::vector<std::string>;

namespace {

// ParseCommandLine counts the program name as the first argument, so it is put in front here and
// the cases list only what follows it.
CommandLine Parse(Args tail) {
  tail.insert(tail.begin(), "Cwvpack.exe");
  return converter::ParseCommandLine(tail);
}

SilentSwitches Switches(void (*set)(SilentSwitches&)) {
  SilentSwitches s;
  set(s);
  return s;
}

}  // namespace

// The first argument alone settles the mode: a.cwv before -s gives the wizard, /Help before -s
// gives help, and /? after -s leaves the run silent. -s must match exactly, while the help forms
// ignore case and take / or - in front.
TEST(CommandLineSwitches, OnlyAnExactMinusSConvertsAndHelpAsksInEveryForm) {
  struct Case {
    Args tail;
    StartMode mode;
  };
  const Case cases[] = {
      {{}, StartMode::Wizard},
      {{"-s", "a.cwv"}, StartMode::Silent},
      {{"-s"}, StartMode::Silent},
      {{"/s", "a.cwv"}, StartMode::Wizard},
      {{"-S", "a.cwv"}, StartMode::Wizard},
      {{"-sa.cwv"}, StartMode::Wizard},
      {{"a.cwv", "-s"}, StartMode::Wizard},
      {{"a.cwv", "/quiet"}, StartMode::Wizard},
      {{"/?"}, StartMode::Help},
      {{"-?"}, StartMode::Help},
      {{"/help"}, StartMode::Help},
      {{"-HELP"}, StartMode::Help},
      {{"/Help", "-s", "a.cwv"}, StartMode::Help},
      {{"/??"}, StartMode::Wizard},
      {{"-s", "/?"}, StartMode::Silent},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::PrintToString(k.tail));
    const CommandLine line = Parse(k.tail);
    EXPECT_EQ(line.Mode, k.mode);
    // Outside a silent run the rest of the line is not interpreted: a.cwv followed by /quiet
    // leaves the switches unset and reports no error.
    if (k.mode != StartMode::Silent) {
      EXPECT_EQ(line.SettingsPath, "");
      EXPECT_EQ(line.Switches, SilentSwitches{});
      EXPECT_EQ(line.UsageError, "");
    }
  }
}

// Switch names and keyword values ignore case and take / or - in front, but the value of /out
// keeps its case and spaces. Only the first colon separates name from value, so /out:x:y gives
// x:y.
TEST(CommandLineSwitches, EverySwitchInEveryFormSetsItsField) {
  struct Case {
    std::string arg;
    SilentSwitches expected;
  };
  const Case cases[] = {
      {"/quiet", Switches([](SilentSwitches& s) { s.Quiet = true; })},
      {"-QUIET", Switches([](SilentSwitches& s) { s.Quiet = true; })},
      {"/companions:yes", Switches([](SilentSwitches& s) { s.Companions = true; })},
      {"-Companions:NO", Switches([](SilentSwitches& s) { s.Companions = false; })},
      {"/out:C:\\Out Folder\\", Switches([](SilentSwitches& s) { s.Out = "C:\\Out Folder\\"; })},
      {"-OUT:d:\\Mixed\\Case.EXE", Switches([](SilentSwitches& s) { s.Out = "d:\\Mixed\\Case.EXE"; })},
      {"/out:x:y", Switches([](SilentSwitches& s) { s.Out = "x:y"; })},
      {"/visibility:hidden", Switches([](SilentSwitches& s) { s.Visibility = Visibility::Hidden; })},
      {"/Visibility:Tray", Switches([](SilentSwitches& s) { s.Visibility = Visibility::TrayIcon; })},
      {"/start:on", Switches([](SilentSwitches& s) { s.StartAtLaunch = true; })},
      {"-start:OFF", Switches([](SilentSwitches& s) { s.StartAtLaunch = false; })},
      {"/exit:on", Switches([](SilentSwitches& s) { s.ExitAtEnd = true; })},
      {"/EXIT:off", Switches([](SilentSwitches& s) { s.ExitAtEnd = false; })},
      {"/ctrlkey:On", Switches([](SilentSwitches& s) { s.ExitOnControlKey = true; })},
      {"-ctrlkey:off", Switches([](SilentSwitches& s) { s.ExitOnControlKey = false; })},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.arg);
    const CommandLine line = Parse({"-s", "C:\\data\\demo.cwv", k.arg});
    EXPECT_EQ(line.Mode, StartMode::Silent);
    EXPECT_EQ(line.SettingsPath, "C:\\data\\demo.cwv");
    EXPECT_EQ(line.UsageError, "");
    EXPECT_EQ(line.Switches, k.expected);
  }

  // All together, in any order.
  const CommandLine all = Parse({"-s", "demo.cwv", "/ctrlkey:off", "-quiet", "/out:o.exe", "/visibility:tray",
                                 "/companions:yes", "/exit:off", "/start:on"});
  EXPECT_EQ(all.UsageError, "");
  // The braces fill the fields in declaration order: quiet, companions, out, visibility, then the
  // three run options. A field added in the middle would shift the values here.
  EXPECT_EQ(all.Switches, Switches([](SilentSwitches& s) {
              s = {true, true, "o.exe", Visibility::TrayIcon, true, false, false};
            }));
}

// One wrong switch discards the valid ones as well, except /quiet, which still decides where the
// error goes. A repeated switch is wrong too, whatever its prefix or case. An explicit off
// together with hidden is refused in either order, and the error has to contain the off switch.
TEST(CommandLineSwitches, AWrongSwitchConvertsNothingAndItsErrorNamesIt) {
  struct Case {
    Args switches;
    std::string named;  // what the error must quote
  };
  const Case cases[] = {
      {{"/loud"}, "/loud"},
      {{"ignored"}, "ignored"},
      {{"/"}, "/"},
      {{"/quiet", "/QUIET"}, "/QUIET"},
      {{"/out:a.exe", "-out:b.exe"}, "-out:b.exe"},
      {{"/quiet:yes"}, "/quiet:yes"},
      {{"/companions"}, "/companions"},
      {{"/companions:maybe"}, "/companions:maybe"},
      {{"/companions:"}, "/companions:"},
      {{"/out"}, "/out"},
      {{"/out:"}, "/out:"},
      {{"/visibility:tray:x"}, "/visibility:tray:x"},
      {{"/visibility:shown"}, "/visibility:shown"},
      {{"/start:yes"}, "/start:yes"},
      {{"/exit:1"}, "/exit:1"},
      {{"/ctrlkey"}, "/ctrlkey"},
      {{"/visibility:hidden", "/start:off"}, "/start:off"},
      {{"/exit:off", "/visibility:HIDDEN"}, "/exit:off"},
      {{"/visibility:hidden", "/ctrlkey:off"}, "/ctrlkey:off"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::PrintToString(k.switches));
    Args tail = {"-s", "demo.cwv"};
    tail.insert(tail.end(), k.switches.begin(), k.switches.end());
    const CommandLine line = Parse(tail);
    EXPECT_EQ(line.Mode, StartMode::Silent);
    // The search is case-sensitive, so for /quiet followed by /QUIET the error must quote the
    // second one as it was typed.
    EXPECT_NE(line.UsageError.find(k.named), std::string::npos) << line.UsageError;
    SilentSwitches none;  // nothing but /quiet is taken
    // Only Quiet is copied from the result. For /out:a.exe followed by -out:b.exe the first value
    // was valid by itself, yet Out has to be unset here.
    none.Quiet = line.Switches.Quiet;
    EXPECT_EQ(line.Switches, none);

    // With /quiet anywhere, the error goes to the caller.
    tail.insert(tail.begin() + 2, "/Quiet");
    const CommandLine quiet = Parse(tail);
    EXPECT_NE(quiet.UsageError, "");
    EXPECT_TRUE(quiet.Switches.Quiet);
    EXPECT_EQ(quiet.Switches, Switches([](SilentSwitches& s) { s.Quiet = true; }));
  }
  // Hidden with the three said on is what hidden means anyway.
  EXPECT_EQ(Parse({"-s", "d.cwv", "/visibility:hidden", "/start:on", "/exit:on", "/ctrlkey:on"}).UsageError, "");
}

TEST(CommandLineSwitches, ASwitchRightAfterMinusSLeavesThePathEmpty) {
  // A script whose path variable came out empty: no settings file, not a
  // settings file named "/quiet".
  const CommandLine line = Parse({"-s", "/quiet", "/companions:no"});
  EXPECT_EQ(line.SettingsPath, "");
  EXPECT_EQ(line.UsageError, "");
  EXPECT_TRUE(line.Switches.Quiet);
  // Unset differs from no, since an unset answer makes a run without /quiet ask. The comparison
  // therefore demands a false that was given.
  EXPECT_EQ(line.Switches.Companions, false);
  // Anything else there is the path, even when it starts like a switch.
  EXPECT_EQ(Parse({"-s", "-macro.cwv"}).SettingsPath, "-macro.cwv");
  EXPECT_EQ(Parse({"-s", "/data/macro.cwv", "/quiet"}).SettingsPath, "/data/macro.cwv");
}

// The visibility in force is the switch's, or the stored one when no switch gives it. If it is
// hidden, the three run options come out on, and a switch that says one of them off is refused.
// Under tray each option takes its switch or keeps its stored value.
TEST(CommandLineSwitches, OptionSwitchesOverrideTheStoredOptionsUnderTheVisibilityRule) {
  const ConversionOptions hidden;  // hidden, and so the three on
  const ConversionOptions tray{Visibility::TrayIcon, false, true, false};
  struct Case {
    const char* what;
    ConversionOptions stored;
    void (*set)(SilentSwitches&);
    std::optional<ConversionOptions> result;
  };
  const Case cases[] = {
      {"nothing given", tray, [](SilentSwitches&) {}, tray},
      {"one by one", tray, [](SilentSwitches& s) { s.StartAtLaunch = true; },
       ConversionOptions{Visibility::TrayIcon, true, true, false}},
      {"all three", tray,
       [](SilentSwitches& s) { s.StartAtLaunch = true, s.ExitAtEnd = false, s.ExitOnControlKey = true; },
       ConversionOptions{Visibility::TrayIcon, true, false, true}},
      {"hidden turns the three on", tray, [](SilentSwitches& s) { s.Visibility = Visibility::Hidden; }, hidden},
      {"tray keeps the stored three", hidden, [](SilentSwitches& s) { s.Visibility = Visibility::TrayIcon; },
       ConversionOptions{Visibility::TrayIcon, true, true, true}},
      {"tray and off", hidden,
       [](SilentSwitches& s) { s.Visibility = Visibility::TrayIcon, s.ExitAtEnd = false; },
       ConversionOptions{Visibility::TrayIcon, true, false, true}},
      {"stored hidden and on", hidden, [](SilentSwitches& s) { s.ExitOnControlKey = true; }, hidden},
      {"stored hidden and off", hidden, [](SilentSwitches& s) { s.StartAtLaunch = false; }, std::nullopt},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    SilentSwitches s;
    k.set(s);
    std::string error;
    EXPECT_EQ(converter::ApplySwitches(s, k.stored, error), k.result);
    // Result and error text exclude each other: exactly one of them is filled.
    EXPECT_EQ(error.empty(), k.result.has_value());
    if (!k.result) {
      // ApplySwitches sees only that StartAtLaunch is false, so it has to spell the switch itself
      // instead of quoting what was typed.
      EXPECT_NE(error.find("/start:off"), std::string::npos) << error;
    }
  }
}

TEST(CommandLineSwitches, TheUsageTextListsEverySwitchAndEveryExitCode) {
  const std::string usage = converter::UsageText();
  for (const char* item : {"-s <", "/quiet", "/companions:yes|no", "/out:", "/visibility:hidden|tray", "/start:on|off",
                           "/exit:on|off", "/ctrlkey:on|off", "/?", "/s", "-S", "-s<"})
    EXPECT_NE(usage.find(item), std::string::npos) << item;
  // Each code stands on its own line after two spaces and is followed by two more. A new exit code
  // needs a line in the text and a higher bound here.
  for (int code = 0; code <= 7; ++code)
    EXPECT_NE(usage.find("\r\n  " + std::to_string(code) + "  "), std::string::npos) << code;
}

// The command line splits as the converter's scripts write it: blanks (the
// space and the control characters) separate, a quoted stretch may hold
// blanks, the quotes go, and a backslash is a plain character, also before
// a quote.
TEST(CommandLine, SplitByBlanksAndQuotesWithBackslashesAsPlainCharacters) {
  struct Case {
    std::string line;
    Args args;
  };
  const Case cases[] = {
      {"\"C:\\Program Files\\Cwvpack.exe\" -s C:\\data\\demo.cwv",
       {"C:\\Program Files\\Cwvpack.exe", "-s", "C:\\data\\demo.cwv"}},
      {"Cwvpack.exe  -s   \"C:\\my data\\デモ.cwv\"  ", {"Cwvpack.exe", "-s", "C:\\my data\\デモ.cwv"}},
      // A folder quoted with its closing backslash: the quote closes, the
      // switches after it stay switches.
      {"x -s \"C:\\q dir\\\" /quiet", {"x", "-s", "C:\\q dir\\", "/quiet"}},
      {"x -s a.cwv \"/out:C:\\with space\\\" /quiet", {"x", "-s", "a.cwv", "/out:C:\\with space\\", "/quiet"}},
      {"x /out:\"C:\\with space\\\" /quiet", {"x", "/out:C:\\with space\\", "/quiet"}},
      {"x \\\\server\\share\\ a\\\\\\b", {"x", "\\\\server\\share\\", "a\\\\\\b"}},
      // Quotes anywhere in an argument open and close a stretch; they never
      // reach the argument.
      {"x a\"b c\"d e", {"x", "ab cd", "e"}},
      {"x a\"\"b \"\"\"c d\"", {"x", "ab", "c d"}},
      // Quotes with nothing in them make no argument.
      {"Cwvpack.exe \"\" -s \"\"", {"Cwvpack.exe", "-s"}},
      // The control characters separate as the space does; bytes beyond
      // ASCII do not.
      {"Cwvpack.exe\t-s\x01x\ny\r\n", {"Cwvpack.exe", "-s", "x", "y"}},
      {"x \"a\tb\nc\"", {"x", "a\tb\nc"}},
      {"x \xE3\x80\x80y", {"x", "\xE3\x80\x80y"}},  // U+3000, the wide space, is no blank
      // A quote left open runs to the end.
      {"Cwvpack.exe \"unclosed quote", {"Cwvpack.exe", "unclosed quote"}},
      {"\"C:\\dir\\\"x\\\" y", {"C:\\dir\\x\\ y"}},
      {"", {}},
      {" \t ", {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.line);
    EXPECT_EQ(converter::SplitCommandLine(k.line), k.args);
  }
  EXPECT_TRUE(converter::IsSilentRequest({"x", "-s"}));
  EXPECT_FALSE(converter::IsSilentRequest({"-s", "x"}));
  EXPECT_FALSE(converter::IsSilentRequest({"x", "-s "}));
}
