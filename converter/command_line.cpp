#include "converter/command_line.h"

#include <span>

#include "converter/texts.h"

namespace converter {
namespace {

// The switches after the settings path: the name, the values it takes
// (none: it takes no value; a single empty entry: any text that is not
// empty), and where its value goes.
enum class SwitchId { Quiet, Companions, Out, Visibility, Start, Exit, CtrlKey };

// Accepted words are in lower case because ReadSwitch lowers the given value before it compares.
constexpr std::string_view kYesNo[] = {"yes", "no"};
constexpr std::string_view kOnOff[] = {"on", "off"};
constexpr std::string_view kHiddenTray[] = {"hidden", "tray"};
constexpr std::string_view kAnyText[] = {""};

struct SwitchEntry {
  SwitchId id;
  std::string_view name;
  std::span<const std::string_view> values;
};

// Names are in lower case without prefix, as Split delivers them. An entry's position is its index
// in the seen array, so the order may change freely, but a new entry also needs a case in
// ReadSwitch and a line in UsageText.
constexpr SwitchEntry kSwitches[] = {
    {SwitchId::Quiet, "quiet", {}},
    {SwitchId::Companions, "companions", kYesNo},
    {SwitchId::Out, "out", kAnyText},
    {SwitchId::Visibility, "visibility", kHiddenTray},
    {SwitchId::Start, "start", kOnOff},
    {SwitchId::Exit, "exit", kOnOff},
    {SwitchId::CtrlKey, "ctrlkey", kOnOff},
};

// What separates arguments on a command line: the space and the control
// characters. Bytes of UTF-8 beyond ASCII never do.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Compared with the whole argument, so "/help:x" is no help request and opens the wizard.
constexpr std::string_view kHelpRequests[] = {"/?", "-?", "/help", "-help"};

// Changes ASCII letters only; the bytes of multibyte UTF-8 characters lie outside A to Z and pass
// through.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// An argument split into its switch name (lower case, without the prefix)
// and its value; nothing when it does not start with "/" or "-".
struct SplitSwitch {
  std::string name;
  std::optional<std::string> value;  // what follows the first ":"
};
std::optional<SplitSwitch> Split(std::string_view arg) {
  if (arg.size() < 2 || (arg.front() != '/' && arg.front() != '-')) return std::nullopt;
  arg.remove_prefix(1);
  SplitSwitch s;
  // Only the first colon divides: "/out:C:\x.exe" gives the name "out" and the value "C:\x.exe".
  // Without a colon, find returns npos and substr takes the whole rest as the name.
  const size_t colon = arg.find(':');
  s.name = Lower(arg.substr(0, colon));
  // "/out:" yields an empty value, while "/out" yields none; ReadSwitch refuses both.
  if (colon != std::string_view::npos) s.value = std::string(arg.substr(colon + 1));
  return s;
}

// The result points into kSwitches itself, which lets ReadSwitch compute the entry's index by
// subtraction.
const SwitchEntry* Find(std::string_view name) {
  for (const auto& entry : kSwitches)
    if (entry.name == name) return &entry;
  return nullptr;
}

// Looks at the name alone: "/quiet:5" counts as known, so it is reported as a wrong switch and not
// taken for the settings path. "/home/a.cwv" has the unknown name "home/a.cwv" and can be a path.
bool IsKnownSwitch(std::string_view arg) {
  const auto s = Split(arg);
  return s && Find(s->name);
}

std::string Quoted(std::string_view arg) {
  return std::string(kQuoteOpen) + std::string(arg) + std::string(kQuoteClose);
}

std::string ValuesText(const SwitchEntry& entry) {
  std::string text;
  for (std::string_view v : entry.values) {
    if (!text.empty()) text += "|";
    text += v;
  }
  return text;
}

// Reads one switch into switches; the error sentence when it is wrong.
std::string ReadSwitch(std::string_view arg, bool (&seen)[std::size(kSwitches)], SilentSwitches& switches) {
  const auto s = Split(arg);
  const SwitchEntry* entry = s ? Find(s->name) : nullptr;
  if (!entry) return std::string(kSwitchBefore) + Quoted(arg) + std::string(kUnknownSwitchAfter);
  const size_t index = static_cast<size_t>(entry - kSwitches);
  if (seen[index]) return std::string(kSwitchBefore) + Quoted(arg) + std::string(kRepeatedSwitchAfter);
  seen[index] = true;

  std::string value;
  if (entry->values.empty()) {
    if (s->value)
      return std::string(kSwitchBefore) + "/" + std::string(entry->name) + std::string(kNoValueMiddle) + Quoted(arg);
  } else if (entry->values.front().empty()) {
    if (!s->value || s->value->empty())
      return std::string(kSwitchBefore) + "/" + std::string(entry->name) + std::string(kNeedsPathMiddle) + Quoted(arg);
    value = *s->value;
  } else {
    value = s->value ? Lower(*s->value) : std::string();
    bool known = false;
    for (std::string_view v : entry->values) known = known || v == value;
    if (!known)
      return std::string(kSwitchBefore) + Quoted(arg) + std::string(kBadValueMiddle) + std::string(entry->name) + ":" +
             ValuesText(*entry) + std::string(kBadValueAfter);
  }

  switch (entry->id) {
    case SwitchId::Quiet: switches.Quiet = true; break;
    case SwitchId::Companions: switches.Companions = value == "yes"; break;
    case SwitchId::Out: switches.Out = value; break;
    case SwitchId::Visibility:
      switches.Visibility = value == "hidden" ? Visibility::Hidden : Visibility::TrayIcon;
      break;
    case SwitchId::Start: switches.StartAtLaunch = value == "on"; break;
    case SwitchId::Exit: switches.ExitAtEnd = value == "on"; break;
    case SwitchId::CtrlKey: switches.ExitOnControlKey = value == "on"; break;
  }
  return {};
}

// The first of the three options that the switches say off, as its switch.
std::optional<std::string_view> FirstSaidOff(const SilentSwitches& s) {
  // An optional that holds nothing is not equal to false, so a switch that was not given never
  // counts as said off.
  if (s.StartAtLaunch == false) return "/start:off";
  if (s.ExitAtEnd == false) return "/exit:off";
  if (s.ExitOnControlKey == false) return "/ctrlkey:off";
  return std::nullopt;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> args;
  for (size_t i = 0;;) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size()) break;
    std::string arg;
    bool quoted = false;
    for (; i < line.size() && (quoted || !IsBlank(line[i])); ++i) {
      if (line[i] == '"')
        quoted = !quoted;
      else
        arg += line[i];
    }
    // Quotes with nothing in them make no argument.
    if (!arg.empty()) args.push_back(std::move(arg));
  }
  return args;
}

bool IsSilentRequest(const std::vector<std::string>& args) { return args.size() > 1 && args[1] == "-s"; }

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  if (args.size() < 2) return line;
  for (std::string_view help : kHelpRequests) {
    if (Lower(args[1]) == help) {
      line.Mode = StartMode::Help;
      return line;
    }
  }
  if (args[1] != "-s") return line;
  line.Mode = StartMode::Silent;

  size_t first_switch = 2;
  if (args.size() > 2 && !IsKnownSwitch(args[2])) {
    line.SettingsPath = args[2];
    first_switch = 3;
  }
  for (size_t i = first_switch; i < args.size(); ++i) {
    const auto s = Split(args[i]);
    if (s && s->name == "quiet") line.Switches.Quiet = true;
  }
  bool seen[std::size(kSwitches)] = {};
  SilentSwitches switches;
  for (size_t i = first_switch; i < args.size() && line.UsageError.empty(); ++i)
    line.UsageError = ReadSwitch(args[i], seen, switches);
  if (line.UsageError.empty() && switches.Visibility == Visibility::Hidden) {
    if (auto off = FirstSaidOff(switches))
      line.UsageError = std::string(kHiddenConflictBefore) + std::string(*off) + std::string(kHiddenConflictAfter);
  }
  if (line.UsageError.empty()) {
    switches.Quiet = line.Switches.Quiet;
    line.Switches = switches;
  }
  return line;
}

std::optional<ConversionOptions> ApplySwitches(const SilentSwitches& switches, const ConversionOptions& stored,
                                               std::string& error) {
  ConversionOptions o = stored;
  if (switches.Visibility) o.Visibility = *switches.Visibility;
  if (o.Visibility == Visibility::Hidden) {
    if (auto off = FirstSaidOff(switches)) {
      error = std::string(kStoredHiddenBefore) + std::string(*off) + std::string(kStoredHiddenAfter);
      return std::nullopt;
    }
    o.StartAtLaunch = o.ExitAtEnd = o.ExitOnControlKey = true;
    return o;
  }
  if (switches.StartAtLaunch) o.StartAtLaunch = *switches.StartAtLaunch;
  if (switches.ExitAtEnd) o.ExitAtEnd = *switches.ExitAtEnd;
  if (switches.ExitOnControlKey) o.ExitOnControlKey = *switches.ExitOnControlKey;
  return o;
}

std::string UsageText() { return std::string(kUsageText); }

}  // namespace converter
