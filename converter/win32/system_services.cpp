#include "converter/win32/system_services.h"

#include <shellapi.h>

#include <vector>

#include "base/program_folder.h"
#include "base/utf.h"
#include "base/win32/system_library.h"
#include "converter/win32/starter_pipe.h"
#include "stubcipher/KeyPhrase.h"

namespace win32 {
namespace {

constexpr UINT kHelpDisplayToc = 0x0001;  // HH_DISPLAY_TOC
constexpr UINT kHelpCloseAll = 0x0012;    // HH_CLOSE_ALL

// A holder keeps the conversion lock for the file work of one conversion:
// seconds at most, even for a large player on a slow disk. A wait this long
// means a holder that hangs; the conversion then fails with its box instead
// of freezing this one as well.
constexpr DWORD kLockTimeout = 120000;

}  // namespace

HelpLibrary::HtmlHelpFunction HelpLibrary::Function(bool load) {
  if (!module_ && load) {
    // Only from the system folder: never a library planted beside the program
    // (by its full path where the system lacks the safe search flag).
    module_.Reset(LoadSystemLibrary(L"hhctrl.ocx"));
    if (module_) function_ = reinterpret_cast<HtmlHelpFunction>(reinterpret_cast<void (*)()>(GetProcAddress(module_.Get(), "HtmlHelpW")));
  }
  return function_;
}

void HelpLibrary::ShowContents(const std::string& help_file) {
  if (auto html_help = Function(true)) html_help(nullptr, base::Widen(help_file).c_str(), kHelpDisplayToc, 0);
}

void HelpLibrary::CloseAll(const std::string& help_file) {
  if (auto html_help = Function(false)) html_help(nullptr, base::Widen(help_file).c_str(), kHelpCloseAll, 0);
}

std::string WinSystemServices::ProgramFolder() { return base::ProgramFolder(); }

std::string WinSystemServices::TempFolder() {
  std::vector<wchar_t> buffer(MAX_PATH + 1);
  DWORD n = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
  if (n > buffer.size()) {
    buffer.resize(n + 1);
    n = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
  }
  std::string folder = base::Narrow(std::wstring(buffer.data(), n < buffer.size() ? n : 0));
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder;
}

converter::ScreenSize WinSystemServices::PrimaryScreenSize() {
  return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

void WinSystemServices::Pause(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }

std::string WinSystemServices::StubKeyPhrase() { return stubcipher::ReadKeyPhrase(base::ProgramFolder()); }

bool WinSystemServices::CopyFileNoOverwrite(const std::string& from, const std::string& to) {
  return CopyFileW(base::Widen(from).c_str(), base::Widen(to).c_str(), TRUE) != FALSE;
}

void WinSystemServices::ShowHelpContents(const std::string& help_file) { help_.ShowContents(help_file); }

void WinSystemServices::CloseAllHelp(const std::string& help_file) { help_.CloseAll(help_file); }

void WinSystemServices::OpenFolder(const std::string& folder) {
  const ShellCall call{main_window_(), L"open", base::Widen(folder), nullptr, nullptr, SW_SHOW};
  if (shell_execute_) {
    shell_execute_(call);
    return;
  }
  ShellExecuteW(call.owner, call.verb.c_str(), call.file.c_str(), call.parameters, call.folder, call.show);
}

std::unique_ptr<converter::ProcessLock> AcquireNamedMutex(const std::string& name, DWORD timeout) {
  UniqueHandle mutex(CreateMutexW(nullptr, FALSE, base::Widen(name).c_str()));
  if (!mutex) return nullptr;
  switch (WaitForSingleObject(mutex.Get(), timeout)) {
    case WAIT_OBJECT_0:
    // The owner ended while holding it, in the middle of a conversion: what
    // it left in the temporary files is written anew by the next one.
    case WAIT_ABANDONED:
      return std::make_unique<HeldMutex>(std::move(mutex));
    default:
      return nullptr;
  }
}

std::unique_ptr<converter::ProcessLock> WinSystemServices::AcquireLock(const std::string& name) {
  return AcquireNamedMutex(name, kLockTimeout);
}

void WinSystemServices::SetApplicationTitle(const std::string& title) { app_.SetTitle(title); }

void WinSystemServices::EndProgram(int exit_code) { app_.Terminate(exit_code); }

void WinSystemServices::TellStarter(const std::string& message) { win32::TellStarter(message); }

bool WinInstanceProbe::MutexExists(const std::string& name) {
  UniqueHandle probe(OpenMutexW(MUTEX_ALL_ACCESS, FALSE, base::Widen(name).c_str()));
  return static_cast<bool>(probe);
}

void WinInstanceProbe::HoldMutex(const std::string& name) {
  held_.Reset(CreateMutexW(nullptr, FALSE, base::Widen(name).c_str()));
}

bool WinInstanceProbe::BringForward(const std::string& window_class) {
  HWND found = FindWindowW(base::Widen(window_class).c_str(), nullptr);
  if (!found) return false;
  SetForegroundWindow(found);
  HWND owner = reinterpret_cast<HWND>(GetWindowLongPtrW(found, GWLP_HWNDPARENT));
  HWND target = owner ? owner : found;
  if (IsIconic(target)) {
    // A hung peer must not hang this start as well.
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(target, WM_SYSCOMMAND, SC_RESTORE, static_cast<LPARAM>(-1), SMTO_ABORTIFHUNG, 5000, &ignored);
  }
  return true;
}

}  // namespace win32
