#pragma once
// Whether two paths name the same file, asked of the file system rather than
// read from the spellings: letter case, relative paths, short names, "/" and
// "\", "." and "..", and links all resolve to the file they name.

#include <string>

namespace base {

// True when both paths name one existing file: on Windows the same volume
// serial number and file index (GetFileInformationByHandle), elsewhere the
// same device and inode. False when either path names nothing or cannot be
// asked; folders count like files. Never raises.
bool SameFile(const std::string& a, const std::string& b);

// True when path names an existing file (not a folder) that is marked
// read-only: on Windows its read-only attribute, elsewhere no write
// permission for its owner. Never raises.
bool IsReadOnlyFile(const std::string& path);

}  // namespace base
