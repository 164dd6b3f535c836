#pragma once
// The state of one conversion: the data that its steps read and write, and
// the services they reach the outside world through. The steps
// (settings_file.h, assembly.h) take a RunState; the conversion run
// (conversion_run.h) is one, and drives the steps. So the converter reads
// from the bottom up: the data, the steps, the run.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "converter/exit_codes.h"
#include "converter/services.h"
#include "converter/settings_file.h"
#include "converter/wizard_view.h"
#include "stubcipher/Blowfish.h"
#include "converter/texts.h"

namespace converter {

// Held from writing "Attach.cwv" to the end of the assembly, while the
// temporary files are deleted, and while a settings file is compared with
// them: converters that share a temporary folder take turns with
// "Player.dat" and "Attach.cwv". Neither of the converter's two instance
// names: those tell whether a wizard runs, this one only who converts.
inline constexpr std::string_view kConversionMutex = "WeavepackerConversionMutex";

class RunState {
 public:
  RunState(WizardView& view, MessageBoxes& boxes, SystemServices& system, stubcipher::TBlowfish& blowfish)
      : view_(view), boxes_(&boxes), system_(system), blowfish_(blowfish) {}
  RunState(const RunState&) = delete;
  RunState& operator=(const RunState&) = delete;

  // --- The data. Folders end with a path separator. ---
  int CurrentStep = 0;
  std::string ProgramFolder;
  std::string HelpFile;
  std::string TempFolder;
  std::string SettingsPath;  // the settings file as analysed
  std::string SettingsFolder;
  std::string StubFileCwv = "Cwvcom.dat";
  std::string StubFileCwvu = "Cwvcomu.dat";
  bool IsUacSettings = false;
  converter::FeatureFlags FeatureFlags;
  SettingsSummary Settings;  // what the analysis kept of the settings file
  // Where the executable goes when not beside the settings file (the
  // unattended run's /out), ending with a separator, or empty for the
  // current folder.
  std::optional<std::string> OutputFolder;
  // Why the last step that failed did not get through: every refusal and
  // every failure point sets it before it reports. The unattended run ends
  // with it as its exit code.
  ExitCode Failure = ExitCode::Unexpected;
  // The size of the executable that the last assembly wrote, read while
  // the conversion lock was still held, so that no other converter's
  // executable of the same path can be measured in its place.
  uint64_t WrittenSize = 0;

  // --- The outside world, for the steps. ---
  WizardView& View() { return view_; }
  MessageBoxes& Boxes() { return *boxes_; }
  SystemServices& System() { return system_; }
  stubcipher::TBlowfish& Blowfish1() { return blowfish_; }

 protected:
  ~RunState() = default;

  WizardView& view_;
  MessageBoxes* boxes_;  // the window's boxes, or what the unattended run puts in their place
  SystemServices& system_;
  stubcipher::TBlowfish& blowfish_;
};

}  // namespace converter
