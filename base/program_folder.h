#pragma once
#include <string>

namespace base {

// The folder of the running program's file, UTF-8, ending with a path
// separator.
std::string ProgramFolder();

}  // namespace base
