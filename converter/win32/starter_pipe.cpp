#include "converter/win32/starter_pipe.h"

#include <windows.h>

#include <charconv>

#include "base/utf.h"
#include "converter/starter_report.h"

namespace win32 {
namespace {

HANDLE g_pipe = nullptr;

}  // namespace

void OpenStarterPipe() {
  const std::wstring name = base::Widen(std::string(converter::kStarterReportVariable));
  wchar_t value[32] = {};
  const DWORD n = GetEnvironmentVariableW(name.c_str(), value, 32);
  SetEnvironmentVariableW(name.c_str(), nullptr);
  if (n == 0 || n >= 32) return;
  const std::string digits = base::Narrow(value);
  unsigned long long number = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (ec != std::errc() || end != digits.data() + digits.size() || number == 0) return;
  // Only a pipe is a starter's: a number that names some other handle of
  // this process (a variable left over from elsewhere) is not written to.
  HANDLE pipe = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(number));
  if (GetFileType(pipe) != FILE_TYPE_PIPE) return;
  SetHandleInformation(pipe, HANDLE_FLAG_INHERIT, 0);
  g_pipe = pipe;
}

void TellStarter(const std::string& message) {
  if (!g_pipe) return;
  DWORD written = 0;
  if (!WriteFile(g_pipe, message.data(), static_cast<DWORD>(message.size()), &written, nullptr)) {
    // The starter is gone (Ctrl+C): nobody reads any more.
    CloseHandle(g_pipe);
    g_pipe = nullptr;
  }
}

}  // namespace win32
