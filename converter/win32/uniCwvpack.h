#pragma once
// The wizard window, class TfrmCwvpack: the converter's only window. It owns
// the one ConversionRun and the stub cipher Blowfish1, implements WizardView
// for the run with its controls, and turns its events into calls of the run:
//
//   created              FormCreate (with the command line)
//   asked to close       FormCloseQuery, then FormClose, then it is destroyed
//   Windows ends         FormCloseQuery
//   btnNext, btnBack     GoNext, GoBack
//   the link on page 3   RestartWizard
//
// The rules that live in the window itself: Next follows the path field,
// the three run-option boxes follow the visibility choice, browsing, help,
// opening the output folder, and a settings file dropped on page 0.
// Errors raised in a handler are shown in the default error box and the
// window keeps its state.
//
// Its display scaling and painting are in wizard_paint.cpp, its focus and
// default button in wizard_focus.cpp.

#include <windows.h>
#include <shellapi.h>
// A macro of <windows.h>; the stub cipher's DecryptFile is meant below.
#undef DecryptFile

#include <string>
#include <vector>

#include "converter/conversion_run.h"
#include "converter/win32/application.h"
#include "base/win32/handles.h"
#include "converter/win32/message_boxes.h"
#include "converter/win32/registry_options.h"
#include "converter/win32/system_services.h"
#include "converter/win32/wizard_layout.h"
#include "stubcipher/Blowfish.h"

namespace win32 {

class TfrmCwvpack final : public converter::WizardView {
 public:
  explicit TfrmCwvpack(Application& app);
  ~TfrmCwvpack() override;
  TfrmCwvpack(const TfrmCwvpack&) = delete;
  TfrmCwvpack& operator=(const TfrmCwvpack&) = delete;

  // Creates the window (hidden) with every control in its initial state and
  // runs the creation sequence.
  void Create(const std::vector<std::string>& args);
  HWND Handle() const { return handle_; }
  converter::ConversionRun& Run() { return run_; }
  WinSystemServices& System() { return system_; }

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
  static LRESULT CALLBACK PageProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK PushButtonProc(HWND button, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                         DWORD_PTR self);
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);
  // Runs an event handler, showing what it raises in the default error box.
  void Handler(const std::function<void()>& handler);

  // Display scaling: the window is laid out for dpi_, the DPI of the
  // monitor it is on; the fonts and the icon are made for it.
  void CreateDpiResources();
  void SetClientSize();
  void LayOut();
  void OnDpiChanged(UINT dpi, const RECT& suggested);
  HFONT FontFor(wizard_layout::Font font) const;
  // Moves the window from its stored place wholly into the work area of the
  // monitor that holds most of it (base/window_placement.h), laid out for
  // that monitor's DPI.
  void PlaceOnScreen();

  void CreateControls();
  HWND AddControl(HWND parent, const wizard_layout::Control& control);
  HWND Control(int id) const;
  void AddTooltip(HWND tool, const char* text);
  HWND OptionWindow(converter::OptionControl control) const;
  void FitLabelHeights();
  void FitLabelHeight(int id, int max_bottom);
  void Paint();
  LRESULT ColorStatic(HDC dc, HWND control);
  void DrawBrowseButton(const DRAWITEMSTRUCT& item);
  void DrawExePath(const DRAWITEMSTRUCT& item);

  // Focus and the default button. The dialog manager keeps both; these
  // cover what it leaves open: a page that hides with the focus, a focused
  // button that is disabled, and the default look after a mouse click.
  HWND FirstTabStop() const;
  void MoveFocus(HWND control);
  // Puts the focus on the first control of the visible page unless it is on
  // a visible, enabled control already (only while the window is active).
  void SettleFocus();
  void UpdateDefaultLook();
  void DisableButton(int id);

  // Event handlers of the controls.
  void OnCommand(int id, int code);
  void btnNextClick();
  void btnBackClick();
  void btnHelpClick();
  void btnCloseClick();
  void txtCwvNameChange();
  void btn1Click();
  void rad1Click();
  void rad2Click();
  void btnOpenFolderClick();
  void Label9Click();
  void FormDropFiles(HDROP drop);

  Application& app_;
  HWND handle_ = nullptr;
  HWND pages_[4] = {};
  UniqueWindow tooltip_;
  std::string last_browsed_;  // the open-file dialog opens with it
  std::string output_path_;   // page 3's path, whole, shortened again after scaling
  UINT dpi_ = 96;

  // The fonts at the window's DPI (the sizes are those at 96 DPI).
  UniqueGdiObject font_;        // "ＭＳ Ｐゴシック", 12 px, Shift-JIS
  UniqueGdiObject title_font_;  // the same, bold, 16 px
  UniqueGdiObject bold_font_;   // the same, bold (the red mark of page 1)
  UniqueGdiObject link_font_;   // the same, underlined (the link of page 3)
  UniqueGdiObject white_brush_;
  // The side banner as drawn at 100 %, 150 % and 200 %.
  struct Banner {
    UniqueGdiObject Bitmap;
    int Dpi;
  };
  Banner banners_[3] = {{UniqueGdiObject(), 96}, {UniqueGdiObject(), 144}, {UniqueGdiObject(), 192}};
  UniqueIcon folder_;                 // the browse button's picture at the window's DPI
  UniqueIcon icon_;                   // the program icon at the window's DPI

  // The outside world of the run, and the run itself (declared last: it
  // holds references to the others).
  WinMessageBoxes boxes_;
  RegistryOptionStore options_;
  WinSystemServices system_;
  stubcipher::TBlowfish Blowfish1;
  converter::ConversionRun run_;
};

}  // namespace win32
