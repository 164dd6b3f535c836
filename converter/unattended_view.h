#pragma once
// The WizardView of a start that needs no window: the unattended run under
// /quiet and the usage text. It keeps what the run writes and gives it back,
// with the window's rules for the option controls (the two radio buttons
// exclude each other; the visibility rule ticks the three check boxes), and
// shows nothing. So such a start converts where no window can be opened at
// all, as on a build server without a display.

#include <array>
#include <string>

#include "converter/wizard_view.h"

namespace converter {

class UnattendedView final : public WizardView {
 public:
  void ShowPage(int) override {}
  void SetTitle(const std::string&) override {}
  void SetBackEnabled(bool) override {}
  void SetNextEnabled(bool) override {}
  void SetProgress(int) override {}

  std::string SettingsPathText() const override { return settings_path_; }
  void SetSettingsPathText(const std::string& text) override { settings_path_ = text; }
  std::string ExecutableNameText() const override { return executable_name_; }
  void SetExecutableNameText(const std::string& text) override { executable_name_ = text; }
  void SetOutputPathText(const std::string&) override {}

  bool OptionState(OptionControl control) const override { return states_[Index(control)]; }
  void SetOptionState(OptionControl control, bool on) override {
    states_[Index(control)] = on;
    if (on && control == OptionControl::Rad1) states_[Index(OptionControl::Rad2)] = false;
    if (on && control == OptionControl::Rad2) states_[Index(OptionControl::Rad1)] = false;
  }
  void ApplyVisibilityRule() override {
    if (!OptionState(OptionControl::Rad1)) return;
    for (OptionControl c : {OptionControl::Douji, OptionControl::EndClose, OptionControl::HotClose})
      states_[Index(c)] = true;
  }

  WindowRect WindowBounds() const override { return bounds_; }
  void SetWindowBounds(const WindowRect& bounds) override { bounds_ = bounds; }
  void SetWindowCaption(const std::string&) override {}

 private:
  static size_t Index(OptionControl control) { return static_cast<size_t>(control); }

  std::string settings_path_;
  std::string executable_name_;
  // As the wizard's page 1 starts: nothing shown, all three boxes ticked.
  std::array<bool, 5> states_{true, false, true, true, true};
  WindowRect bounds_;
};

}  // namespace converter
