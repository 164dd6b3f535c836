#include <windows.h>

#include "base/file_replace.h"
#include "base/utf.h"

namespace base {
namespace {

// The errors of a file that another program has open: they end when it
// lets go. (Denied access is also what a read-only target gives; that one
// is waited out in vain, for the patience only.)
bool HeldByAnother(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION;
}

constexpr DWORD kRetryPause = 50;  // milliseconds between attempts

}  // namespace

int MoveReplacing(const std::string& from, const std::string& to, std::chrono::milliseconds patience) {
  const std::wstring wide_from = Widen(from);
  const std::wstring wide_to = Widen(to);
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(patience.count());
  for (;;) {
    if (MoveFileExW(wide_from.c_str(), wide_to.c_str(), MOVEFILE_REPLACE_EXISTING)) return 0;
    const DWORD error = GetLastError();
    if (!HeldByAnother(error) || GetTickCount64() >= deadline) return static_cast<int>(error ? error : ERROR_GEN_FAILURE);
    Sleep(kRetryPause);
  }
}

}  // namespace base
