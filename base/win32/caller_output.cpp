#include "base/win32/caller_output.h"

#include "base/utf.h"

namespace win32 {

void CallerOutput::Choose() {
  kind_ = Kind::Nowhere;
  HANDLE err = GetStdHandle(standard_handle_);
  if (err && err != INVALID_HANDLE_VALUE && GetFileType(err) != FILE_TYPE_UNKNOWN) {
    DWORD mode = 0;
    kind_ = GetConsoleMode(err, &mode) ? Kind::Console : Kind::Bytes;
    handle_ = err;
    return;
  }
  // A GUI program gets no console of its own; a script run from a console
  // window reads that one. One that has a console already (given it by its
  // starter) writes to that.
  if (!parent_console_) return;
  if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED) return;
  HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) return;
  console_.Reset(out);
  kind_ = Kind::Console;
  handle_ = console_.Get();
}

bool CallerOutput::WriteLine(const std::string& text) {
  if (kind_ == Kind::NotChosen) Choose();
  switch (kind_) {
    case Kind::Bytes: {
      const std::string bytes = text + "\r\n";
      DWORD written = 0;
      for (size_t done = 0; done < bytes.size(); done += written) {
        if (!WriteFile(handle_, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written, nullptr) ||
            written == 0)
          break;
      }
      return true;
    }
    case Kind::Console: {
      const std::wstring wide = base::Widen(text + "\r\n");
      DWORD written = 0;
      WriteConsoleW(handle_, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace win32
