#pragma once
// Where a GUI program writes its texts for whoever started it (the
// converter's unattended run, a start that cannot have a window): the
// standard error handle the process was given when it is valid (a file or
// a pipe gets UTF-8, a console the text itself), else the console of the
// parent process, else nowhere. The choice is made at the first line and
// kept. The converter's usage text goes the same way from the standard
// output handle.

#include <windows.h>

#include <string>

#include "base/win32/handles.h"

namespace win32 {

class CallerOutput {
 public:
  // The standard handle to write to, and whether to fall back to the
  // parent's console without one.
  explicit CallerOutput(DWORD standard_handle = STD_ERROR_HANDLE, bool parent_console = true)
      : standard_handle_(standard_handle), parent_console_(parent_console) {}
  // Writes the text and CR LF. False when there is nobody to write to.
  bool WriteLine(const std::string& text);

 private:
  enum class Kind { NotChosen, Bytes, Console, Nowhere };
  void Choose();

  DWORD standard_handle_;
  bool parent_console_;
  Kind kind_ = Kind::NotChosen;
  HANDLE handle_ = nullptr;    // the standard error handle, or the console below
  UniqueHandle console_;       // the parent's console output, once attached
};

}  // namespace win32
