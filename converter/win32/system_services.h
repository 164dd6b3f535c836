#pragma once
// System facts and actions on Windows, and the single-instance probe.

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "converter/services.h"
#include "converter/win32/application.h"
#include "base/win32/caller_output.h"
#include "base/win32/handles.h"

namespace win32 {

// The help viewer's library, loaded from the system folder only, on first use.
class HelpLibrary {
 public:
  // Opens the help file's table of contents.
  void ShowContents(const std::string& help_file);
  // Closes every help window of the program; nothing when none was opened.
  void CloseAll(const std::string& help_file);

 private:
  using HtmlHelpFunction = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);
  HtmlHelpFunction Function(bool load);

  UniqueModule module_;
  HtmlHelpFunction function_ = nullptr;
};

// A named mutex held by this thread; released and closed on destruction.
class HeldMutex : public converter::ProcessLock {
 public:
  explicit HeldMutex(UniqueHandle mutex) : mutex_(std::move(mutex)) {}
  ~HeldMutex() override { ReleaseMutex(mutex_.Get()); }
  HeldMutex(const HeldMutex&) = delete;
  HeldMutex& operator=(const HeldMutex&) = delete;

 private:
  UniqueHandle mutex_;
};

// Creates or opens the mutex of the name and waits for it at most timeout
// milliseconds. A mutex whose owner ended without releasing it is taken
// over. Nothing when it cannot be created or the wait fails or times out.
std::unique_ptr<converter::ProcessLock> AcquireNamedMutex(const std::string& name, DWORD timeout);

class WinSystemServices : public converter::SystemServices {
 public:
  // main_window gives the wizard window, the owner of what opens from it.
  WinSystemServices(Application& app, std::function<HWND()> main_window)
      : app_(app), main_window_(std::move(main_window)) {}

  std::string ProgramFolder() override;
  std::string TempFolder() override;
  converter::ScreenSize PrimaryScreenSize() override;
  void Pause(int milliseconds) override;
  std::string StubKeyPhrase() override;
  bool CopyFileNoOverwrite(const std::string& from, const std::string& to) override;
  void ShowHelpContents(const std::string& help_file) override;
  void CloseAllHelp(const std::string& help_file) override;
  void OpenFolder(const std::string& folder) override;
  std::unique_ptr<converter::ProcessLock> AcquireLock(const std::string& name) override;
  void SetApplicationTitle(const std::string& title) override;
  void EndProgram(int exit_code) override;
  void TellStarter(const std::string& message) override;
  bool WriteToCaller(const std::string& line) override { return caller_.WriteLine(line); }
  bool WriteToCallerOutput(const std::string& text) override {
    return output_.WriteLine(text) || caller_.WriteLine(text);
  }

  // What opens a folder: the shell's ShellExecuteW, unless a test has put a
  // recorder in its place to see what would reach the shell.
  struct ShellCall {
    HWND owner;
    std::wstring verb;
    std::wstring file;
    const wchar_t* parameters;
    const wchar_t* folder;
    int show;
  };
  using ShellExecuteFunction = std::function<void(const ShellCall&)>;
  void SetShellExecute(ShellExecuteFunction function) { shell_execute_ = std::move(function); }

 private:
  Application& app_;
  std::function<HWND()> main_window_;
  HelpLibrary help_;
  CallerOutput caller_;
  CallerOutput output_{STD_OUTPUT_HANDLE, false};
  ShellExecuteFunction shell_execute_;
};

// Named mutexes and the lookup of a running wizard window. A held mutex
// stays held as long as this object lives.
class WinInstanceProbe : public converter::InstanceProbe {
 public:
  bool MutexExists(const std::string& name) override;
  void HoldMutex(const std::string& name) override;
  bool BringForward(const std::string& window_class) override;

 private:
  UniqueHandle held_;
};

}  // namespace win32
