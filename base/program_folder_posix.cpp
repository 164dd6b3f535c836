/*
 * Follows the /proc/self/exe link to the program's folder; a failed lookup gives "./".
 */
#include <filesystem>

#include "base/program_folder.h"
#include "base/utf.h"

namespace base {

std::string ProgramFolder() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "./";
  return PathToUtf8(exe.parent_path()) + "/";
}

}  // namespace base
