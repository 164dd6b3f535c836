/*
 * Asks Windows for the program's path, doubling the buffer while the answer fills it, and cuts
 * after the last separator; failure gives an empty string.
 */
#include <windows.h>

#include <vector>

#include "base/program_folder.h"
#include "base/utf.h"

namespace base {

std::string ProgramFolder() {
  std::vector<wchar_t> buf(MAX_PATH);
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    if (n < buf.size()) {
      std::wstring path(buf.data(), n);
      return Narrow(path.substr(0, path.find_last_of(L"\\/:") + 1));
    }
    buf.resize(buf.size() * 2);
  }
}

}  // namespace base
