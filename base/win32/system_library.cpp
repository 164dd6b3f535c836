#include "base/win32/system_library.h"

#include <string>

namespace win32 {

HMODULE LoadSystemLibrary(const wchar_t* name) {
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  const bool known = kernel != nullptr && GetProcAddress(kernel, "AddDllDirectory") != nullptr;
  return LoadSystemLibrary(name, known);
}

HMODULE LoadSystemLibrary(const wchar_t* name, bool search_flags_known) {
  if (search_flags_known) {
    HMODULE module = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    // A system that refuses the flag after all says ERROR_INVALID_PARAMETER.
    if (module != nullptr || GetLastError() != ERROR_INVALID_PARAMETER) return module;
  }
  wchar_t folder[MAX_PATH + 1];
  const UINT n = GetSystemDirectoryW(folder, MAX_PATH + 1);
  if (n == 0 || n > MAX_PATH) return nullptr;
  std::wstring path(folder, n);
  if (path.back() != L'\\') path += L'\\';
  path += name;
  // A full path is loaded as it is; the library's own dependencies are
  // searched from its folder first.
  return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace win32
