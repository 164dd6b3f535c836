#pragma once
// The wizard window, class TfrmCwvpack: the converter's only window. It owns
// the one ConversionRun and the stub cipher Blowfish1, implements WizardView
// for the run, and turns its events into calls of the run:
//
//   created              FormCreate (with the command line)
//   asked to close       FormCloseQuery, then FormClose, then it is destroyed
//   Windows ends         FormCloseQuery
//
// Errors raised in a handler are shown in the default error box and the
// window keeps its state.
//
// The window is still a bare frame: the four pages and the button row keep
// their state here until they are built as controls. Each WizardView call
// below is the one place where a control of a page is to be read or set.

#include <windows.h>
// A macro of <windows.h>; the stub cipher's DecryptFile is meant below.
#undef DecryptFile

#include <array>
#include <string>
#include <vector>

#include "converter/conversion_run.h"
#include "converter/win32/application.h"
#include "converter/win32/message_boxes.h"
#include "converter/win32/registry_options.h"
#include "converter/win32/system_services.h"
#include "stubcipher/Blowfish.h"

namespace win32 {

class TfrmCwvpack final : public converter::WizardView {
 public:
  explicit TfrmCwvpack(Application& app);
  ~TfrmCwvpack() override;
  TfrmCwvpack(const TfrmCwvpack&) = delete;
  TfrmCwvpack& operator=(const TfrmCwvpack&) = delete;

  // Creates the window (hidden) and runs the creation sequence.
  void Create(const std::vector<std::string>& args);
  HWND Handle() const { return handle_; }

  // --- WizardView ---
  void ShowPage(int page) override;
  void SetTitle(const std::string& text) override;
  void SetBackEnabled(bool enabled) override;
  void SetNextEnabled(bool enabled) override;
  void SetProgress(int position) override;
  std::string SettingsPathText() const override;
  void SetSettingsPathText(const std::string& text) override;
  std::string ExecutableNameText() const override;
  void SetExecutableNameText(const std::string& text) override;
  void SetOutputPathText(const std::string& text) override;
  bool OptionState(converter::OptionControl control) const override;
  void SetOptionState(converter::OptionControl control, bool on) override;
  void ApplyVisibilityRule() override;
  converter::WindowRect WindowBounds() const override;
  void SetWindowBounds(const converter::WindowRect& bounds) override;
  void SetWindowCaption(const std::string& text) override;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);
  // Runs an event handler, showing what it raises in the default error box.
  void Handler(const std::function<void()>& handler);

  Application& app_;
  HWND handle_ = nullptr;

  // The outside world of the run, and the run itself (declared last: it
  // holds references to the others).
  WinMessageBoxes boxes_;
  RegistryOptionStore options_;
  WinSystemServices system_;
  stubcipher::TBlowfish Blowfish1;
  converter::ConversionRun run_;

  // The state of the pages and the button row.
  int page_ = 0;
  std::string title_;
  bool back_enabled_ = false;
  bool next_enabled_ = false;
  int progress_ = 0;
  std::string settings_path_;
  std::string executable_name_;
  std::string output_path_;
  std::array<bool, 5> options_state_ = {true, false, true, true, true};
  bool check_boxes_enabled_ = false;
};

}  // namespace win32
