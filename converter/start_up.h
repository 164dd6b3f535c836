#pragma once
// The converter's start: which of its paths a command line takes, before
// any window exists.
//
// A start first probes for another process that holds the probed mutex; if
// one does, a running wizard window is brought forward and the start ends
// (an unattended run under /quiet with a line that says why). Otherwise the
// converter holds its own mutex for its whole life, and either runs without
// any window (the unattended run under /quiet, the usage text) or creates
// the wizard window, whose creation runs an unattended conversion when the
// command line asks for one; where no window can be created (no display),
// the start tells the caller so and ends with code 1.

#include <optional>
#include <string>
#include <vector>

#include "converter/conversion_run.h"
#include "converter/services.h"

namespace converter {

// The path a start takes.
struct StartPath {
  enum class Kind {
    End,        // another process holds the probed mutex: end at once
    Windowless, // run without a window (RunSilent on an UnattendedView, or the usage text)
    Window,     // create the wizard window; its creation runs FormCreate
  };
  Kind Path = Kind::Window;
  // Kind::End: the exit code, and the line for the caller when there is one.
  int ExitCode = 0;
  std::optional<std::string> Line;
};

// Probes (ProbeSingleInstance) and chooses the path of the start. The usage
// text is written whatever holds the probed mutex.
StartPath ChooseStart(InstanceProbe& probe, const std::vector<std::string>& args);

// --- The program entry's single-instance rule. ---

// While another process holds the probed mutex, brings a running wizard
// window forward and returns the exit code to end with at once: 1 for an
// unattended run (nothing was converted), 0 otherwise; window_found, when
// given, says whether there was a window to bring forward. Otherwise holds
// the converter's own mutex and returns nothing: the program starts. The
// two names differ, so converters started side by side all run.
std::optional<int> ProbeSingleInstance(InstanceProbe& probe, const std::vector<std::string>& args,
                                       bool* window_found = nullptr);
// The line that an unattended run under /quiet writes for the caller when
// the probe ends it with code 1 (kProbedMutexHeldText, then what to close:
// the window brought forward, or the program that holds the mutex; starting
// as the run's other lines do); nothing for any other command line.
std::optional<std::string> ProbeRefusalLine(const std::vector<std::string>& args, bool window_found);

// --- Starts without a window. ---

// True when the command line asks for a start that opens no window: the
// unattended run under /quiet, and the usage text.
bool NeedsNoWindow(const std::vector<std::string>& args);
// The line for the caller of a start that needs a window where none can be
// created: kNoWindowText, the system's reason when there is one, and
// kNoWindowAdvice, starting as the lines of an unattended run do.
std::string NoWindowLine(const std::vector<std::string>& args, const std::string& reason);


}  // namespace converter
