#pragma once
// The application object: the program's message loop, its exit code and its
// application window.
//
// The application window owns the wizard window and carries the program's
// taskbar button, so the taskbar shows the application title while the
// wizard's caption says more; minimising and restoring it hides and shows
// the wizard with it. It never shows anything itself: activating it
// activates the wizard.

#include <windows.h>

#include <string>

#include "base/win32/handles.h"

namespace win32 {

class Application {
 public:
  // with_window false: a start that opens no window (the unattended run
  // under /quiet, the usage text), which runs where no window can be made.
  Application(HINSTANCE instance, const std::string& title, bool with_window = true);
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  HINSTANCE Instance() const { return instance_; }
  HWND Handle() const { return window_.Get(); }
  // Why the application window could not be created (no display): the
  // system's error code, 0 when it gave none or the window exists.
  DWORD CreationError() const { return creation_error_; }

  // The text that the taskbar shows for the program.
  void SetTitle(const std::string& title);
  std::string Title() const { return title_; }

  // The wizard window; it closes the program when it is destroyed.
  void SetMainWindow(HWND window) { main_ = window; }
  HWND MainWindow() const { return main_; }

  // Asks the program to end with the exit code. Takes effect when Run
  // starts, or at once when it is running.
  void Terminate(int exit_code);
  bool Terminated() const { return terminated_; }

  // Unless the program has been told to end, shows the main window and runs
  // the message loop until it is. Returns the exit code.
  int Run();
  // The exit code the program was told to end with.
  int ExitCode() const { return exit_code_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  HINSTANCE instance_;
  std::string title_;
  UniqueWindow window_;
  HWND main_ = nullptr;
  bool terminated_ = false;
  int exit_code_ = 0;
  DWORD creation_error_ = 0;
};

}  // namespace win32
