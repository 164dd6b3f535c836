#include "converter/conversion_run.h"

#include <charconv>
#include <exception>
#include <filesystem>
#include <new>
#include <system_error>

#include "base/exception.h"
#include "base/file_identity.h"
#include "base/file_stream.h"
#include "base/utf.h"
#include "converter/assembly.h"
#include "converter/starter_report.h"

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

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(base::PathFromUtf8(path), ec);
}

// A box's text as one line: its line breaks dropped (Japanese reads on
// without them), except that a break after a word of ASCII (a file name in a
// list) becomes one space, so that the names stay apart; nothing else
// changed. The lines of an error are statements of their own (the error's
// text, then what follows it: the file, the reason, what to do): between
// them a break that no full stop ends becomes a space as well.
std::string OneLine(std::string_view text, bool statements = false) {
  constexpr std::string_view kFullStop = "。";
  std::string line;
  bool pending_break = false;
  for (char c : text) {
    if (c == '\r' || c == '\n') {
      pending_break = true;
      continue;
    }
    if (pending_break && !line.empty()) {
      const bool after_ascii = line.back() > ' ' && line.back() < 0x7f;
      const bool after_full_stop = line.ends_with(kFullStop);
      if (after_ascii || (statements && !after_full_stop && line.back() != ' ')) line += ' ';
    }
    pending_break = false;
    line += c;
  }
  return line;
}

// The boxes of an unattended run under /quiet: each text becomes a line to
// the caller that names the settings file and says what kind of box it
// would have been. A companion offer is answered by /companions, and the
// answer is written too.
class CallerBoxes : public MessageBoxes {
 public:
  CallerBoxes(CallerLines& caller, std::string settings_path, bool companions)
      : caller_(caller), prefix_(settings_path.empty() ? std::string() : settings_path + ": "),
        companions_(companions) {}

  void Warning(const std::string& text) override { Line("警告: " + OneLine(text)); }
  void Information(const std::string& text) override { Line("情報: " + OneLine(text)); }
  bool Confirm(const std::string& text) override {
    Line("確認: " + OneLine(text));
    Line(companions_ ? "回答: はい (/companions:yes)" : "回答: いいえ (/companions:no)");
    return companions_;
  }
  void ShowError(const std::string& text) override { Line("エラー: " + OneLine(text, true)); }

 private:
  void Line(const std::string& text) { caller_.WriteToCaller(prefix_ + text); }

  CallerLines& caller_;
  std::string prefix_;
  bool companions_;
};

// The window's boxes with the companion offers answered by /companions
// instead of asked.
class AnsweringBoxes : public MessageBoxes {
 public:
  AnsweringBoxes(MessageBoxes& boxes, bool answer) : boxes_(boxes), answer_(answer) {}
  void Warning(const std::string& text) override { boxes_.Warning(text); }
  void Information(const std::string& text) override { boxes_.Information(text); }
  bool Confirm(const std::string&) override { return answer_; }
  void ShowError(const std::string& text) override { boxes_.ShowError(text); }

 private:
  MessageBoxes& boxes_;
  bool answer_;
};

// Texts of the stub cipher that speak of its output ("Player.dat" in the
// temporary folder), not of the stub.
constexpr std::string_view kCipherOutputErrors[] = {"Blowfish: Could not open output file",
                                                    "Blowfish: Error writing output file"};

}  // namespace

ConversionRun::ConversionRun(WizardView& view, MessageBoxes& boxes, OptionStore& options, SystemServices& system,
                             stubcipher::TBlowfish& blowfish)
    : RunState(view, boxes, system, blowfish), options_(options) {}

void ConversionRun::FormCreate(const std::vector<std::string>& args) {
  ProgramFolder = system_.ProgramFolder();
  HelpFile = ProgramFolder + "CWVPACK.chm";
  TempFolder = system_.TempFolder();
  StubFileCwv = "Cwvcom.dat";
  StubFileCwvu = "Cwvcomu.dat";
  IsUacSettings = false;
  const CommandLine line = ParseCommandLine(args);
  switch (line.Mode) {
    case StartMode::Help:
      // To the caller; a box only when nobody reads what the program writes.
      if (!system_.WriteToCallerOutput(UsageText())) boxes_->Information(UsageText());
      system_.EndProgram(static_cast<int>(ExitCode::Written));
      return;
    case StartMode::Silent:
      RunSilent(line);
      return;
    case StartMode::Wizard:
      LoadOptions();
      view_.ApplyVisibilityRule();
      return;
  }
}

bool ConversionRun::FormCloseQuery() {
  ReportErrors([this] { SaveOptions(); });
  CleanUpTemporaryFiles();
  return true;
}

void ConversionRun::FormClose() { system_.CloseAllHelp(HelpFile); }

void ConversionRun::CleanUpTemporaryFiles() {
  const auto lock = system_.AcquireLock(std::string(kConversionMutex));
  if (!lock) return;
  RemoveTemporaryFiles();
}

void ConversionRun::RemoveTemporaryFiles() {
  // A user's own file that happens to lie there under one of the names, and
  // was chosen as the settings file (and refused), is not ours to delete.
  const std::string chosen = view_.SettingsPathText();
  for (std::string_view name : {kPlayerFileName, kAttachFileName}) {
    const std::string path = TempFolder + std::string(name);
    if (!chosen.empty() && base::SameFile(path, chosen)) continue;
    if (!settings_argument_.empty() && base::SameFile(path, settings_argument_)) continue;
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

    case 1: {
      doing_ = Doing::Analysing;
      // The wizard shows what the file needs before it converts; an
      // unattended run learns it from the one pass that copies the file.
      const bool analysed = AnalyseSettingsFile(*this, unattended_ ? AnalysisDepth::Start : AnalysisDepth::Whole);
      doing_ = Doing::Nothing;
      if (!analysed) return false;
      if (!ValidateSettingsFile(*this, view_.SettingsPathText())) {
        Failure = ExitCode::NotSettingsFile;
        boxes_->Warning(std::string(kFormatWarning));
        return false;
      }
      view_.SetTitle(std::string(kTitleStep1));
      view_.ShowPage(1);
      view_.SetBackEnabled(true);
      return true;
    }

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
          Failure = ExitCode::LockTimeout;
          boxes_->Warning(std::string(kLockWarning));
          return false;
        }
        // What a run killed from here on leaves, for the console program
        // that waits for it; at the end of the block the partial executable
        // is gone (or in place), and so are the temporary files of an
        // unattended run, while the wizard's stay until it closes.
        for (std::string_view name : {kAttachFileName, kPlayerFileName})
          system_.TellStarter(LeaveMessage(TempFolder + std::string(name)));
        system_.TellStarter(LeaveMessage(PartialPath(ExecutablePath(*this))));
        struct TellAtEnd {
          ConversionRun& run;
          ~TellAtEnd() {
            try {
              run.system_.TellStarter(std::string(kClearMessage));
              if (!run.unattended_)
                for (std::string_view name : {kAttachFileName, kPlayerFileName})
                  run.system_.TellStarter(LeaveMessage(run.TempFolder + std::string(name)));
            } catch (...) {
              // Out of memory: the report misses a line, the run goes on.
            }
          }
        } tell_at_end{*this};
        // An unattended run leaves no copy of the settings and no
        // deciphered player behind, whatever the outcome: they go before
        // the lock does (also when an error passes through here).
        struct RemoveAtEnd {
          ConversionRun* run;
          ~RemoveAtEnd() {
            if (!run) return;
            run->RemoveTemporaryFiles();
            run->temporaries_removed_ = true;
          }
        } remove_at_end{unattended_ ? this : nullptr};
        // An error raised here keeps what was being done for its class
        // (ReportErrors).
        doing_ = Doing::WritingAttach;
        try {
          WriteAttachFile(*this);
        } catch (base::Exception& e) {
          // A write that fell short: the temporary file, why, what to do.
          if (const auto code = WriteErrorCode(e))
            AddTemporaryWriteAdvice(e, TempFolder + std::string(kAttachFileName), *code);
          throw;
        }
        view_.SetProgress(33);
        doing_ = Doing::Assembling;
        result = AssembleExecutable(*this);
        doing_ = Doing::Nothing;
      }
      // An executable that must not be written: the warning names it.
      const auto RefuseOutput = [this](std::string_view after) {
        Failure = ExitCode::OutputUnwritable;
        boxes_->Warning(std::string(kOutputWarningBefore) + ExecutablePath(*this) + std::string(after));
        return false;
      };
      switch (result) {
        case AssemblyResult::Written:
          break;
        case AssemblyResult::MissingFiles: {
          // No stub, or "Attach.cwv" gone from under us. The unattended
          // run names the stub it did not find.
          const std::string stub = PlayerStubPath(*this);
          const bool no_stub = !base::FileExists(stub);
          Failure = no_stub ? ExitCode::StubUnusable : ExitCode::Unexpected;
          if (no_stub && unattended_)
            boxes_->Warning(std::string(kBadStubWarningBefore) + stub + std::string(kMissingStubWarningAfter));
          else
            boxes_->Warning(std::string(kBuildFailedWarning));
          return false;
        }
        case AssemblyResult::StubEmpty:
          Failure = ExitCode::StubUnusable;
          boxes_->Warning(std::string(kBadStubWarningBefore) + PlayerStubPath(*this) +
                          std::string(kEmptyStubWarningAfter));
          return false;
        case AssemblyResult::StubTruncated:
          Failure = ExitCode::StubUnusable;
          boxes_->Warning(std::string(kBadStubWarningBefore) + PlayerStubPath(*this) +
                          std::string(kTruncatedStubWarningAfter));
          return false;
        case AssemblyResult::StubNotExecutable:
          Failure = ExitCode::StubUnusable;
          boxes_->Warning(std::string(kBadStubWarningBefore) + PlayerStubPath(*this) +
                          std::string(kBadStubWarningAfter));
          return false;
        case AssemblyResult::StubDamaged:
          Failure = ExitCode::StubUnusable;
          boxes_->Warning(std::string(kBadStubWarningBefore) + PlayerStubPath(*this) +
                          std::string(kDamagedStubWarningAfter));
          return false;
        case AssemblyResult::TooLarge:
          return RefuseOutput(kTooLargeOutputWarningAfter);
        case AssemblyResult::OutputReadOnly:
          return RefuseOutput(kReadOnlyOutputWarningAfter);
        case AssemblyResult::OutputIsSettings:
          return RefuseOutput(kOutputIsSettingsWarningAfter);
        case AssemblyResult::OutputIsTemporary:
          return RefuseOutput(kOutputIsTemporaryWarningAfter);
        case AssemblyResult::OutputIsOwnFile:
          return RefuseOutput(kOutputIsOwnFileWarningAfter);
      }
      OfferCompanionFiles(*this);
      system_.Pause(100);
      view_.SetTitle(std::string(kTitleStep3));
      view_.SetOutputPathText(ExecutablePath(*this));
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

void ConversionRun::RunSilent(const CommandLine& line) {
  const SilentSwitches& switches = line.Switches;
  unattended_ = true;
  caller_prefix_ = line.SettingsPath.empty() ? std::string() : line.SettingsPath + ": ";
  settings_argument_ = line.SettingsPath;
  // Under /quiet nothing waits for a person: the texts go to the caller.
  // The window's boxes come back before the program is told to end.
  std::optional<CallerBoxes> caller;
  std::optional<AnsweringBoxes> answering;
  MessageBoxes* const window_boxes = boxes_;
  if (switches.Quiet) {
    caller.emplace(system_, line.SettingsPath, switches.Companions.value_or(false));
    boxes_ = &*caller;
  } else if (switches.Companions) {
    answering.emplace(*boxes_, *switches.Companions);
    boxes_ = &*answering;
  }

  bool written = false;
  if (!line.UsageError.empty()) {
    ReportUsageError(line.UsageError, switches.Quiet);
  } else {
    ReportErrors([&] { written = Convert(line); });
  }
  // A run refused before its conversion took the lock mends all the same:
  // what a killed run left goes, under the lock, so no running
  // conversion's files do. Waiting again for a lock held too long is no use.
  if (!temporaries_removed_ && Failure != ExitCode::LockTimeout) CleanUpTemporaryFiles();
  if (written && switches.Quiet)
    ReportLine("実行ファイル " + ExecutablePath(*this) + " を作成しました (" + std::to_string(WrittenSize) + " バイト)。");
  boxes_ = window_boxes;
  system_.EndProgram(static_cast<int>(written ? ExitCode::Written : Failure));
}

bool ConversionRun::Convert(const CommandLine& line) {
  const SilentSwitches& switches = line.Switches;
  LoadOptions();
  view_.ApplyVisibilityRule();
  system_.SetApplicationTitle(std::string(kSilentTitle));
  view_.SetWindowCaption(std::string(kSilentTitle));
  WindowRect r = view_.WindowBounds();
  r.Width = 0;
  r.Height = 0;
  view_.SetWindowBounds(r);

  // The switches override the stored options one by one; the registry
  // keeps what the user chose in the wizard.
  std::string error;
  const auto options = ApplySwitches(switches, CurrentOptions(view_), error);
  if (!options) {
    ReportUsageError(error, switches.Quiet);
    return false;
  }
  view_.SetOptionState(options->Visibility == Visibility::Hidden ? OptionControl::Rad1 : OptionControl::Rad2, true);
  view_.SetOptionState(OptionControl::Douji, options->StartAtLaunch);
  view_.SetOptionState(OptionControl::EndClose, options->ExitAtEnd);
  view_.SetOptionState(OptionControl::HotClose, options->ExitOnControlKey);
  view_.ApplyVisibilityRule();

  view_.SetSettingsPathText(line.SettingsPath);
  while (CurrentStep < 3) {
    if (CurrentStep == 2 && switches.Out) {
      // A folder (named so, or existing) gets the proposed name in it.
      const std::string& out = *switches.Out;
      if (IsPathSeparator(out.back()) || IsFolder(out)) {
        // The separator that the path itself uses.
        const bool forward = out.find('/') != std::string::npos && out.find('\\') == std::string::npos;
        OutputFolder = IsPathSeparator(out.back()) ? out : out + (forward ? '/' : '\\');
      } else {
        OutputFolder = FolderOf(out);
        view_.SetExecutableNameText(FileNameOf(out));
      }
    }
    if (!EnterStep(CurrentStep + 1)) return false;
    ++CurrentStep;
  }
  return true;
}

void ConversionRun::ReportUsageError(const std::string& error, bool quiet) {
  Failure = ExitCode::Usage;
  if (quiet) {
    boxes_->Warning(error);
    WriteUsageLines();
  } else {
    boxes_->Warning(error + "\r\n\r\n" + UsageText());
  }
}

void ConversionRun::WriteUsageLines() {
  const std::string usage = UsageText();
  for (size_t at = 0; at <= usage.size();) {
    size_t end = usage.find("\r\n", at);
    if (end == std::string::npos) end = usage.size();
    system_.WriteToCaller(caller_prefix_ + usage.substr(at, end - at));
    at = end + 2;
  }
}

void ConversionRun::ReportLine(const std::string& text) {
  const std::string path = view_.SettingsPathText();
  system_.WriteToCaller(path.empty() ? text : path + ": " + text);
}

bool ConversionRun::ReportErrors(const std::function<void()>& handler) {
  std::string text;
  try {
    handler();
    return true;
  } catch (const std::bad_alloc&) {
    Failure = ExitCode::Unexpected;
    text = std::string(kOutOfMemoryBefore) + view_.SettingsPathText() + std::string(kOutOfMemoryAfter);
  } catch (const std::exception& e) {
    Failure = ClassifyError(e);
    text = e.what();
  }
  doing_ = Doing::Nothing;
  boxes_->ShowError(text);
  return false;
}

ExitCode ConversionRun::ClassifyError(const std::exception& error) const {
  // The file that the error names.
  std::optional<std::string> file;
  if (auto* e = dynamic_cast<const base::EFOpenError*>(&error)) file = e->Path();
  if (auto* e = dynamic_cast<const base::EFCreateError*>(&error)) file = e->Path();
  auto& self = const_cast<ConversionRun&>(*this);
  auto names = [&](const std::string& path) {
    return file && !path.empty() && (*file == path || base::SameFile(*file, path));
  };
  if (file) {
    if (names(view_.SettingsPathText()) || names(SettingsPath)) return ExitCode::SettingsUnreadable;
    if (names(PlayerStubPath(self))) return ExitCode::StubUnusable;
    if (names(ExecutablePath(self)) || *file == PartialPath(ExecutablePath(self))) return ExitCode::OutputUnwritable;
    return ExitCode::Unexpected;
  }
  if (dynamic_cast<const stubcipher::EKeyError*>(&error)) return ExitCode::StubUnusable;
  if (dynamic_cast<const stubcipher::EFileError*>(&error)) {
    for (std::string_view text : kCipherOutputErrors)
      if (text == static_cast<const base::Exception&>(error).FirstLine()) return ExitCode::Unexpected;
    return ExitCode::StubUnusable;
  }
  if (dynamic_cast<const base::Exception*>(&error)) {
    switch (doing_) {
      case Doing::Analysing: return ExitCode::SettingsUnreadable;
      case Doing::Assembling:
        if (dynamic_cast<const base::EWriteError*>(&error)) return ExitCode::OutputUnwritable;
        return ExitCode::Unexpected;
      case Doing::WritingAttach:
      case Doing::Nothing: return ExitCode::Unexpected;
    }
  }
  return ExitCode::Unexpected;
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

}  // namespace converter
