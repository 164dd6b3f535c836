#pragma once
// The converter's message boxes on Windows: MessageBoxW with the Japanese
// captions, and the Japanese button labels set by a hook while the box
// opens, so they read "OK", "はい(&Y)" and "いいえ(&N)" whatever the system's
// language is.

#include <windows.h>

#include <functional>
#include <string>

#include "converter/services.h"

namespace win32 {

class WinMessageBoxes : public converter::MessageBoxes {
 public:
  // owner gives the window that owns the boxes (may be null); title gives
  // the application title, the caption of the default error box.
  WinMessageBoxes(std::function<HWND()> owner, std::function<std::string()> title)
      : owner_(std::move(owner)), title_(std::move(title)) {}

  void Warning(const std::string& text) override;
  void Information(const std::string& text) override;
  bool Confirm(const std::string& text) override;
  void ShowError(const std::string& text) override;

 private:
  std::function<HWND()> owner_;
  std::function<std::string()> title_;
};

// Shows a modal box with the converter's button labels; returns the
// pressed button's id.
int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT style);

}  // namespace win32
