#include "converter/command_line.h"

#include <span>

namespace converter {
namespace {

// The switches after the settings path: the name, the values it takes
// (none: it takes no value; a single empty entry: any text that is not
// empty), and where its value goes.
enum class SwitchId { Quiet, Companions, Out, Visibility, Start, Exit, CtrlKey };

constexpr std::string_view kYesNo[] = {"yes", "no"};
constexpr std::string_view kOnOff[] = {"on", "off"};
constexpr std::string_view kHiddenTray[] = {"hidden", "tray"};
constexpr std::string_view kAnyText[] = {""};

struct SwitchEntry {
  SwitchId id;
  std::string_view name;
  std::span<const std::string_view> values;
};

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

constexpr std::string_view kHelpRequests[] = {"/?", "-?", "/help", "-help"};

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
  const size_t colon = arg.find(':');
  s.name = Lower(arg.substr(0, colon));
  if (colon != std::string_view::npos) s.value = std::string(arg.substr(colon + 1));
  return s;
}

const SwitchEntry* Find(std::string_view name) {
  for (const auto& entry : kSwitches)
    if (entry.name == name) return &entry;
  return nullptr;
}

bool IsKnownSwitch(std::string_view arg) {
  const auto s = Split(arg);
  return s && Find(s->name);
}

std::string Quoted(std::string_view arg) { return "「" + std::string(arg) + "」"; }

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
  if (!entry) return "スイッチ " + Quoted(arg) + " は使えません。";
  const size_t index = static_cast<size_t>(entry - kSwitches);
  if (seen[index]) return "スイッチ " + Quoted(arg) + " が二度指定されています。";
  seen[index] = true;

  std::string value;
  if (entry->values.empty()) {
    if (s->value) return "スイッチ /" + std::string(entry->name) + " に値は付けられません: " + Quoted(arg);
  } else if (entry->values.front().empty()) {
    if (!s->value || s->value->empty())
      return "スイッチ /" + std::string(entry->name) + " にはパスが必要です: " + Quoted(arg);
    value = *s->value;
  } else {
    value = s->value ? Lower(*s->value) : std::string();
    bool known = false;
    for (std::string_view v : entry->values) known = known || v == value;
    if (!known)
      return "スイッチ " + Quoted(arg) + " の値が違います。/" + std::string(entry->name) + ":" + ValuesText(*entry) +
             " のどれかを指定して下さい。";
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
      line.UsageError = "/visibility:hidden と " + std::string(*off) +
                        " は同時に指定できません。何も表示しない実行ファイルは、起動時に再生を始め、"
                        "再生の終了時と操作キーで終了します。";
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
      error = "保存されている設定は「何も表示しない」のため、" + std::string(*off) +
              " は指定できません。/visibility:tray と一緒に指定して下さい。";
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

std::string UsageText() {
  return "使い方: Cwvpack.exe -s <設定ファイル> [スイッチ]\r\n"
         "  /quiet                  画面もメッセージボックスも出さず、メッセージを呼び出し元に書き出す (ディスプレイがなくても変換できる)\r\n"
         "  /companions:yes|no      必要ファイルをコピーするか (/quiet のときの既定は no)\r\n"
         "  /out:<パス>             作成する実行ファイル (フォルダなら、その中に設定ファイルと同じ名前で)\r\n"
         "  /visibility:hidden|tray 何も表示しない / トレイアイコンで表示する\r\n"
         "  /start:on|off           起動時に再生を始める\r\n"
         "  /exit:on|off            再生が終わったら終了する\r\n"
         "  /ctrlkey:on|off         操作キーで終了する\r\n"
         "スイッチは / でも - でも始められ、大文字と小文字を区別せず、それぞれ一度だけ指定できます。\r\n"
         "指定しなかった設定には、前回ウィザードで選んだ内容が使われます。\r\n"
         "Cwvpack.exe /? はこの説明を表示します。/s、-S、-s<パス> はウィザードを開きます。\r\n"
         "コンソールでは Cwvpack (Cwvpack.com) と入力すると、変換の終わりを待って終了コードを返します。\r\n"
         "終了コード:\r\n"
         "  0  実行ファイルを作成した\r\n"
         "  1  予期しないエラー、他のプログラムが WeavepackerMutex を持っている、または /quiet なしでウィンドウを作成できない (ディスプレイがない)\r\n"
         "  2  スイッチの誤り (何も変換していない)\r\n"
         "  3  設定ファイルがない、読めない、2 GB 以上ある、または変換に使う一時ファイル\r\n"
         "  4  設定ファイルの形式が違う\r\n"
         "  5  プレイヤーファイルがない、読めない、復号できない、または壊れている\r\n"
         "  6  実行ファイルを書き込めない (フォルダがない、使用中、読み取り専用、2 GB 以上になる、設定ファイルや一時ファイルと同じ)\r\n"
         "  7  他の変換が終わらず、作成を始められなかった\r\n"
         "  8  (Cwvpack.com のみ) Cwvpack.exe が変換の途中で終了した (強制終了、異常終了)。実行ファイルは作成していない";
}

}  // namespace converter
