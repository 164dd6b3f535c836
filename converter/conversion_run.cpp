#include "converter/conversion_run.h"

#include <charconv>
#include <exception>
#include <filesystem>
#include <system_error>

#include "base/file_identity.h"
#include "base/file_stream.h"
#include "base/utf.h"
#include "converter/assembly.h"

namespace converter {
namespace {

// The stored options, in the order they are read and written.
constexpr std::string_view kLeft = "Left";
constexpr std::string_view kTop = "Top";
struct StoredControl {
  std::string_view name;
  OptionControl control;
  bool fallback;
};
constexpr StoredControl kStoredControls[] = {
    {"rad1", OptionControl::Rad1, true},         {"rad2", OptionControl::Rad2, false},
    {"Douji", OptionControl::Douji, true},       {"EndClose", OptionControl::EndClose, true},
    {"HotClose", OptionControl::HotClose, true},
};

// A stored text as a decimal integer: an optional sign and digits that fit
// 32 bits; anything else is no number.
std::optional<int> ParseInteger(std::string_view text) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) return std::nullopt;
  }
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

void RemoveIfPresent(const std::string& path) {
  if (!base::FileExists(path)) return;
  std::error_code ec;
  std::filesystem::remove(base::PathFromUtf8(path), ec);
}

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

ConversionRun::ConversionRun(WizardView& view, MessageBoxes& boxes, OptionStore& options, SystemServices& system,
                             stubcipher::TBlowfish& blowfish)
    : view_(view), boxes_(boxes), options_(options), system_(system), blowfish_(blowfish) {}

void ConversionRun::FormCreate(const std::vector<std::string>& args) {
  ProgramFolder = system_.ProgramFolder();
  HelpFile = ProgramFolder + "CWVPACK.chm";
  TempFolder = system_.TempFolder();
  StubFileCwv = "Cwvcom.dat";
  StubFileCwvu = "Cwvcomu.dat";
  IsUacSettings = false;
  LoadOptions();
  view_.ApplyVisibilityRule();
  if (IsSilentRequest(args)) RunSilent(args.size() > 2 ? args[2] : std::string());
}

bool ConversionRun::FormCloseQuery() {
  ShowErrors(boxes_, [this] { SaveOptions(); });
  CleanUpTemporaryFiles();
  return true;
}

void ConversionRun::FormClose() { system_.CloseAllHelp(HelpFile); }

void ConversionRun::CleanUpTemporaryFiles() {
  const auto lock = system_.AcquireLock(std::string(kConversionMutex));
  if (!lock) return;
  // A user's own file that happens to lie there under one of the names, and
  // was chosen as the settings file (and refused), is not ours to delete.
  const std::string chosen = view_.SettingsPathText();
  for (std::string_view name : {kPlayerFileName, kAttachFileName}) {
    const std::string path = TempFolder + std::string(name);
    if (!chosen.empty() && base::SameFile(path, chosen)) continue;
    RemoveIfPresent(path);
  }
}

bool ConversionRun::EnterStep(int step) {
  switch (step) {
    case 0:
      view_.SetTitle(std::string(kTitleStep0));
      view_.ShowPage(0);
      view_.SetBackEnabled(false);
      return true;

    case 1:
      if (!AnalyseSettingsFile(*this)) return false;
      if (!ValidateSettingsFile(*this, view_.SettingsPathText())) {
        boxes_.Warning(std::string(kFormatWarning));
        return false;
      }
      view_.SetTitle(std::string(kTitleStep1));
      view_.ShowPage(1);
      view_.SetBackEnabled(true);
      return true;

    case 2:
      view_.SetProgress(0);
      view_.SetExecutableNameText(ProposedExecutableName(view_.SettingsPathText()));
      view_.SetTitle(std::string(kTitleStep2));
      view_.ShowPage(2);
      return true;

    case 3: {
      AssemblyResult result;
      {
        // The temporary files are this conversion's alone until the
        // executable is complete. No box is shown while the lock is held,
        // so no other converter waits for a user.
        const auto lock = system_.AcquireLock(std::string(kConversionMutex));
        if (!lock) {
          boxes_.Warning(std::string(kLockWarning));
          return false;
        }
        WriteAttachFile(*this);
        view_.SetProgress(33);
        result = AssembleExecutable(*this);
      }
      switch (result) {
        case AssemblyResult::Written:
          break;
        case AssemblyResult::MissingFiles:
          boxes_.Warning(std::string(kBuildFailedWarning));
          return false;
        case AssemblyResult::StubNotExecutable:
          boxes_.Warning(std::string(kBadStubWarningBefore) + PlayerStubPath(*this) +
                         std::string(kBadStubWarningAfter));
          return false;
        case AssemblyResult::TooLarge:
          Failure = ExitCode::OutputUnwritable;
          boxes_.Warning(std::string(kTooLargeOutputWarningBefore) + ExecutablePath(*this) +
                         std::string(kTooLargeOutputWarningAfter));
          return false;
        case AssemblyResult::OutputIsSettings:
          boxes_.Warning(std::string(kOutputIsSettingsWarningBefore) + ExecutablePath(*this) +
                         std::string(kOutputIsSettingsWarningAfter));
          return false;
      }
      OfferCompanionFiles(*this);
      system_.Pause(100);
      view_.SetTitle(std::string(kTitleStep3));
      view_.SetOutputPathText(SettingsFolder + view_.ExecutableNameText());
      view_.ShowPage(3);
      view_.SetNextEnabled(false);
      view_.SetBackEnabled(false);
      return true;
    }

    default:
      return false;
  }
}

void ConversionRun::GoNext() {
  if (CurrentStep < 3 && EnterStep(CurrentStep + 1)) ++CurrentStep;
}

void ConversionRun::GoBack() {
  if (CurrentStep > 0 && EnterStep(CurrentStep - 1)) --CurrentStep;
}

void ConversionRun::RestartWizard() {
  CurrentStep = 0;
  EnterStep(0);
  view_.SetNextEnabled(!view_.SettingsPathText().empty());
}

void ConversionRun::LoadOptions() {
  options_.Open();
  const ScreenSize screen = system_.PrimaryScreenSize();
  auto read_int = [&](std::string_view name, int fallback) {
    auto text = options_.Read(std::string(name));
    auto value = text ? ParseInteger(*text) : std::nullopt;
    return value.value_or(fallback);
  };
  // Each value is applied right after it is read; the default position
  // centres the window as large as it is at that moment.
  WindowRect r = view_.WindowBounds();
  r.Left = read_int(kLeft, screen.Width / 2 - r.Width / 2);
  view_.SetWindowBounds(r);
  r = view_.WindowBounds();
  r.Top = read_int(kTop, screen.Height / 2 - r.Height / 2);
  view_.SetWindowBounds(r);
  for (const auto& c : kStoredControls) view_.SetOptionState(c.control, read_int(c.name, c.fallback) != 0);
}

void ConversionRun::SaveOptions() {
  options_.Open();
  const WindowRect r = view_.WindowBounds();
  options_.Write(std::string(kLeft), std::to_string(r.Left));
  options_.Write(std::string(kTop), std::to_string(r.Top));
  for (const auto& c : kStoredControls) options_.Write(std::string(c.name), view_.OptionState(c.control) ? "1" : "0");
}

void ConversionRun::RunSilent(const std::string& settings_path) {
  system_.SetApplicationTitle(std::string(kSilentTitle));
  view_.SetWindowCaption(std::string(kSilentTitle));
  WindowRect r = view_.WindowBounds();
  r.Width = 0;
  r.Height = 0;
  view_.SetWindowBounds(r);
  view_.SetSettingsPathText(settings_path);
  ShowErrors(boxes_, [this] {
    while (CurrentStep < 3 && EnterStep(CurrentStep + 1)) ++CurrentStep;
  });
  system_.EndProgram(CurrentStep == 3 ? 0 : 1);
}

bool ShowErrors(MessageBoxes& boxes, const std::function<void()>& handler) {
  try {
    handler();
    return true;
  } catch (const std::exception& e) {
    boxes.ShowError(e.what());
    return false;
  }
}

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> args;
  size_t i = 0;
  for (;;) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size()) break;
    std::string arg;
    bool quoted = false;
    for (; i < line.size() && (quoted || !IsBlank(line[i])); ++i) {
      if (line[i] == '"') {
        quoted = !quoted;
      } else {
        arg += line[i];
      }
    }
    if (!arg.empty()) args.push_back(std::move(arg));
  }
  return args;
}

bool IsSilentRequest(const std::vector<std::string>& args) { return args.size() > 1 && args[1] == "-s"; }

std::optional<int> ProbeSingleInstance(InstanceProbe& probe, const std::vector<std::string>& args) {
  if (probe.MutexExists(std::string(kProbedMutex))) {
    probe.BringForward(std::string(kWindowClass));
    return IsSilentRequest(args) ? 1 : 0;
  }
  probe.HoldMutex(std::string(kHeldMutex));
  return std::nullopt;
}

}  // namespace converter
