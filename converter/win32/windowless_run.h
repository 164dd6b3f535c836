#pragma once
// A start of the converter that opens no window (converter::NeedsNoWindow):
// the unattended run under /quiet and the usage text. They run on the
// converter's core with a view that keeps its state in memory, so they work
// where no window can be created at all (no display, as on a build server),
// and nothing of them ever shows.

#include <windows.h>

#include <string>
#include <vector>

namespace win32 {

// Runs the start that the arguments ask for and returns its exit code.
int RunWithoutWindow(HINSTANCE instance, const std::vector<std::string>& args);

}  // namespace win32
