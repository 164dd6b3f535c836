/*
 * Answers both questions through stat, which follows symbolic links, so a link counts as its
 * target; an empty path or a failed stat gives false.
 */
#include <sys/stat.h>

#include "base/file_identity.h"

namespace base {

bool SameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  struct stat sa {};
  struct stat sb {};
  if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool IsReadOnlyFile(const std::string& path) {
  struct stat s {};
  if (path.empty() || stat(path.c_str(), &s) != 0) return false;
  return S_ISREG(s.st_mode) && (s.st_mode & S_IWUSR) == 0;
}

}  // namespace base
