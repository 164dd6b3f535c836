#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>

#include "base/system_error.h"

namespace base {

std::string SystemErrorText(int code) {
  const char* text = std::strerror(code);
  if (text && *text) return text;
  return "error " + std::to_string(code);
}

ErrorKind KindOfError(int code) {
  if (code == ENOSPC || code == EDQUOT) return ErrorKind::DiskFull;
  if (code == ETXTBSY || code == EBUSY) return ErrorKind::InUse;
  return ErrorKind::Other;
}

std::optional<uint64_t> AvailableSpace(const std::string& folder) {
  struct statvfs s {};
  if (statvfs(folder.empty() ? "." : folder.c_str(), &s) != 0) return std::nullopt;
  return static_cast<uint64_t>(s.f_bavail) * s.f_frsize;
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
