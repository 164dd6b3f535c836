#pragma once
// Where an unattended run writes its texts for whoever started it: the
// standard error handle the process was given when it is valid (a file or
// a pipe gets UTF-8, a console the text itself), else the console of the
// parent process, else nowhere. The choice is made at the first line and
// kept.

#include <windows.h>

#include <string>

#include "base/win32/handles.h"

namespace win32 {

class CallerOutput {
 public:
  // Writes the text and CR LF. False when there is nobody to write to.
  bool WriteLine(const std::string& text);

 private:
  enum class Kind { NotChosen, Bytes, Console, Nowhere };
  void Choose();

  Kind kind_ = Kind::NotChosen;
  HANDLE handle_ = nullptr;    // the standard error handle, or the console below
  UniqueHandle console_;       // the parent's console output, once attached
};

}  // namespace win32
