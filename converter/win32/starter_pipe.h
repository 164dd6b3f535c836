#pragma once
// The converter's side of its report to the console program that started it
// (converter/starter_report.h): the inherited pipe that the starter names in
// an environment variable.

#include <string>

namespace win32 {

// Takes the pipe that the starter named, if any: removes the variable, so
// that nothing this program starts sees it, and keeps the handle from being
// inherited. Called first thing at the program's start, before anything
// else is opened or started.
void OpenStarterPipe();
// Writes a message to the starter; nothing when no starter named a pipe or
// the starter is gone.
void TellStarter(const std::string& message);

}  // namespace win32
