#pragma once
// ConversionRun: the converter's one run (its state, run_state.h) and the
// step machine that drives the four wizard steps, the stored options, the
// unattended run ("-s") and the creation and closing sequences of the wizard
// window.
//
// The wizard window owns one ConversionRun for the program's whole life and
// calls it from its event handlers; the run reaches the window only through
// WizardView and the outside world only through the interfaces of
// services.h. Everything runs on the user-interface thread.
//
// Steps: 0 choose the settings file, 1 the run options, 2 the executable's
// name, 3 built. Entering a step does its work and presents the step; a step
// that fails has shown its warning and leaves title, page and buttons as they
// were. Errors raised inside a step (files, the stub cipher) pass to the
// caller, which shows them in the default error box (ReportErrors).

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "converter/command_line.h"
#include "converter/run_state.h"
#include "converter/texts.h"

namespace converter {

// Names that other processes see.
inline constexpr std::string_view kProbedMutex = "WeavepackerMutex";
inline constexpr std::string_view kHeldMutex = "WeavepackerProMutex";
inline constexpr std::string_view kWindowClass = "TfrmCwvpack";

// Where the options are stored (subkey "Form" of this key of the current
// user) and the names of the seven values, in the order they are read and
// written.
inline constexpr std::string_view kOptionsKey = "Software\\Velmora\\Cwvpack";
inline constexpr std::string_view kOptionsSubkey = "Form";

class ConversionRun : public RunState {
 public:
  ConversionRun(WizardView& view, MessageBoxes& boxes, OptionStore& options, SystemServices& system,
                stubcipher::TBlowfish& blowfish);
  ConversionRun(const ConversionRun&) = delete;
  ConversionRun& operator=(const ConversionRun&) = delete;

  // --- The creation and closing sequences of the wizard window. ---

  // Fills the run state from the system, loads the options and, when the
  // first argument after the program is exactly "-s", runs the conversion
  // unattended with the next argument as the settings path and the switches
  // after it (command_line.h). "/?" writes the usage text to the caller's
  // standard output (else as the lines of /quiet go, else a box) and ends
  // the program with code 0. args[0] is the program itself.
  void FormCreate(const std::vector<std::string>& args);
  // Saves the options and deletes the temporary files. A failure to save is
  // shown in the default error box; closing is always allowed (true).
  bool FormCloseQuery();
  // Closes every help window of the program.
  void FormClose();
  // Deletes "Player.dat" and "Attach.cwv" from the temporary folder, under
  // the conversion lock so that no other converter's conversion loses them;
  // without the lock, and on failures, silently nothing.
  void CleanUpTemporaryFiles();
  // Deletes them without taking the lock (its holder calls it), except one
  // that is the settings file chosen or given to -s (a user's own file,
  // refused).
  void RemoveTemporaryFiles();

  // --- The step machine. ---

  // Does the work that leads into step and presents it; true when entered.
  // Never changes CurrentStep itself.
  bool EnterStep(int step);
  void GoNext();
  void GoBack();
  // Back to step 0 from the completion page; Next follows the path field.
  void RestartWizard();

  // --- Stored options. ---
  void LoadOptions();
  void SaveOptions();

  // The unattended run: loads the options, lets the switches override
  // them, runs steps 1 to 3 in order (to /out when given), then tells the
  // program to end with ExitCode::Written or the Failure of what stopped it.
  // Its texts are boxes as in the wizard, or under /quiet lines to the
  // caller, which also get a line for the executable written. /companions
  // answers the companion offers. A usage error converts nothing. Options
  // are not saved, and the temporary files that the conversion wrote are
  // deleted before the conversion lock is released, whatever the outcome;
  // a run refused before it converts (a usage error, a missing or unusable
  // settings file) takes the lock at its end and deletes what a killed run
  // left there all the same. Only a run that could not have the lock at
  // all leaves them.
  void RunSilent(const CommandLine& line);

  // Runs handler; an error it raises sets Failure by its class
  // (ClassifyError) and is shown in the default error box, a failed
  // allocation as a sentence that names the settings file. False when it
  // raised.
  bool ReportErrors(const std::function<void()>& handler);
  // The class of an error raised during a step: by the file it names, else
  // by what the step was doing.
  ExitCode ClassifyError(const std::exception& error) const;

 private:
  // What a step is doing, for the class of an error that names no file.
  enum class Doing { Nothing, Analysing, WritingAttach, Assembling };

  bool Convert(const CommandLine& line);
  void ReportLine(const std::string& text);
  // Under /quiet, the usage text, each of its lines starting as the other
  // lines of the run do.
  void WriteUsageLines();
  void ReportUsageError(const std::string& error, bool quiet);

  Doing doing_ = Doing::Nothing;
  bool unattended_ = false;
  // The unattended run's settings argument, as given.
  std::string settings_argument_;
  // The temporary files were deleted under the lock by the conversion.
  bool temporaries_removed_ = false;
  std::string caller_prefix_;  // what the lines of a /quiet run start with
  OptionStore& options_;
};

// Runs handler; an error it raises is shown in the default error box.
// Returns false when it raised.
bool ShowErrors(MessageBoxes& boxes, const std::function<void()>& handler);

}  // namespace converter
