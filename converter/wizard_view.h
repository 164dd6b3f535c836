#pragma once
// WizardView: what the converter's logic asks of the wizard window. The
// window implements it; tests implement it in memory. Nothing else of the
// window is visible to the core, so the core runs without any windowing
// platform. All texts are UTF-8.

#include <string>

#include "converter/settings_file.h"

namespace converter {

// The five option controls of page 1.
enum class OptionControl {
  Rad1,      // "何も表示しない": the player shows nothing (Visibility Hidden)
  Rad2,      // "トレイアイコンで表示する": a tray icon (Visibility TrayIcon)
  Douji,     // start playing at launch
  EndClose,  // exit when playback ends
  HotClose,  // exit on the play/stop control key
};

// The window's outer rectangle in screen pixels.
struct WindowRect {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;

  bool operator==(const WindowRect&) const = default;
};

class WizardView {
 public:
  virtual ~WizardView() = default;

  // Makes page 0, 1, 2 or 3 visible and hides the other three.
  virtual void ShowPage(int page) = 0;
  // The title above the pages.
  virtual void SetTitle(const std::string& text) = 0;
  virtual void SetBackEnabled(bool enabled) = 0;
  virtual void SetNextEnabled(bool enabled) = 0;
  // The progress bar of page 2, 0 to 100.
  virtual void SetProgress(int position) = 0;

  // The settings path field of page 0. Writing it applies the window's Next
  // rule (Next is enabled exactly when the text is not empty).
  virtual std::string SettingsPathText() const = 0;
  virtual void SetSettingsPathText(const std::string& text) = 0;
  // The executable name field of page 2.
  virtual std::string ExecutableNameText() const = 0;
  virtual void SetExecutableNameText(const std::string& text) = 0;
  // The output path shown on page 3.
  virtual void SetOutputPathText(const std::string& text) = 0;

  // Whether a radio button is selected or a check box ticked. Selecting one
  // radio button clears the other; clearing one leaves the other as it is,
  // so both can end up clear.
  virtual bool OptionState(OptionControl control) const = 0;
  virtual void SetOptionState(OptionControl control, bool on) = 0;
  // With Rad1 selected, ticks the three check boxes and disables them;
  // otherwise enables them and leaves their ticks.
  virtual void ApplyVisibilityRule() = 0;

  virtual WindowRect WindowBounds() const = 0;
  virtual void SetWindowBounds(const WindowRect& bounds) = 0;
  virtual void SetWindowCaption(const std::string& text) = 0;
};

// The run options as the option controls hold them: Hidden while Rad1 is
// selected, else TrayIcon.
inline ConversionOptions CurrentOptions(const WizardView& view) {
  ConversionOptions o;
  o.Visibility = view.OptionState(OptionControl::Rad1) ? Visibility::Hidden : Visibility::TrayIcon;
  o.StartAtLaunch = view.OptionState(OptionControl::Douji);
  o.ExitAtEnd = view.OptionState(OptionControl::EndClose);
  o.ExitOnControlKey = view.OptionState(OptionControl::HotClose);
  return o;
}

}  // namespace converter
