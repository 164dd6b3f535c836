#include <cerrno>
#include <cstdio>

#include "base/file_replace.h"

namespace base {

// POSIX has no mandatory sharing modes: a rename is never refused because
// another program has either file open, so there is nothing to wait for.
int MoveReplacing(const std::string& from, const std::string& to, std::chrono::milliseconds) {
  if (std::rename(from.c_str(), to.c_str()) == 0) return 0;
  return errno ? errno : EIO;
}

}  // namespace base
