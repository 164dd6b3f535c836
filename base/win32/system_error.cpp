#include <windows.h>

#include "base/system_error.h"
#include "base/utf.h"

namespace base {
namespace {

// The system's message text in one language; empty when it has none there.
std::wstring MessageText(DWORD code, DWORD language) {
  wchar_t* buffer = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
      language, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = n && buffer ? std::wstring(buffer, n) : std::wstring();
  if (buffer) LocalFree(buffer);
  return text;
}

}  // namespace

std::string SystemErrorText(int code) {
  // The converter speaks Japanese on every system; the system's reason does
  // too wherever the system carries its Japanese texts.
  std::wstring text = MessageText(static_cast<DWORD>(code), MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT));
  if (text.empty()) text = MessageText(static_cast<DWORD>(code), 0);
  // One line: the texts end with a line break, and a few hold one inside.
  std::wstring line;
  for (wchar_t c : text) {
    if (c == L'\r' || c == L'\n') {
      if (!line.empty() && line.back() != L' ') line += L' ';
    } else {
      line += c;
    }
  }
  while (!line.empty() && line.back() == L' ') line.pop_back();
  if (line.empty()) return "エラー " + std::to_string(code);
  return Narrow(line);
}

std::optional<uint64_t> AvailableSpace(const std::string& folder) {
  ULARGE_INTEGER available{};
  const std::wstring wide = Widen(folder.empty() ? "." : folder);
  if (!GetDiskFreeSpaceExW(wide.c_str(), &available, nullptr, nullptr)) return std::nullopt;
  return available.QuadPart;
}

ErrorKind KindOfError(int code) {
  switch (code) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ErrorKind::DiskFull;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return ErrorKind::InUse;
    default: return ErrorKind::Other;
  }
}

PathState ProbePath(const std::string& path) {
  if (path.empty()) return {PathKind::Missing, ERROR_PATH_NOT_FOUND};
  const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    return {missing ? PathKind::Missing : PathKind::Unknown, static_cast<int>(error)};
  }
  return {(attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::Folder : PathKind::File, 0};
}

}  // namespace base
