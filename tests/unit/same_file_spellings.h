#pragma once
// Paths that spell one file differently, for the checks of file identity.

#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
// <windows.h> makes DecryptFile a macro of its own; the tests mean the cipher's.
#undef DecryptFile
#endif

#include "base/utf.h"
#include "test_support.h"

namespace testing_support {

// Paths other than dir.File(name), an existing file, that name the same
// file: through "." and "..", a doubled separator and a hard link; on
// Windows also in upper case, with "/" for "\" and by the short name;
// elsewhere through a symbolic link. Creates the links and a folder "sub".
inline std::vector<std::string> SameFileSpellings(const TempDir& dir, const std::string& name) {
  const std::string folder = dir.Folder();
  std::filesystem::create_directories(base::PathFromUtf8(folder + "sub"));
  std::filesystem::create_hard_link(base::PathFromUtf8(folder + name), base::PathFromUtf8(folder + "hard-" + name));
  std::vector<std::string> spellings = {
      folder + "." + folder.back() + name,
      folder + "sub" + folder.back() + ".." + folder.back() + name,
      folder + folder.back() + name,
      folder + "hard-" + name,
  };
#ifdef _WIN32
  std::string upper = folder + name, forward = folder + name;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (char& c : forward)
    if (c == '\\') c = '/';
  spellings.push_back(upper);
  spellings.push_back(forward);
  wchar_t short_name[MAX_PATH];
  const DWORD n = GetShortPathNameW(base::Widen(folder + name).c_str(), short_name, MAX_PATH);
  if (n > 0 && n < MAX_PATH) spellings.push_back(base::Narrow(std::wstring(short_name, n)));
#else
  std::filesystem::create_symlink(base::PathFromUtf8(folder + name), base::PathFromUtf8(folder + "sub/" + name));
  spellings.push_back(folder + "sub/" + name);
#endif
  return spellings;
}

}  // namespace testing_support
