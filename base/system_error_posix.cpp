#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "base/system_error.h"

namespace base {

std::string SystemErrorText(int code) {
  const char* text = std::strerror(code);
  if (text && *text) return text;
  return "error " + std::to_string(code);
}

PathState ProbePath(const std::string& path) {
  if (path.empty()) return {PathKind::Missing, ENOENT};
  struct stat s {};
  if (stat(path.c_str(), &s) != 0) {
    const int error = errno;
    return {error == ENOENT || error == ENOTDIR ? PathKind::Missing : PathKind::Unknown, error};
  }
  return {S_ISDIR(s.st_mode) ? PathKind::Folder : PathKind::File, 0};
}

}  // namespace base
