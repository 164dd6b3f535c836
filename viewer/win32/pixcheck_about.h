#pragma once
// The match viewer's about box, opened from its window menu: the product,
// version, copyright line and licence, and the third-party notices that a
// Pixseek.exe carries (viewer/embedded_notices.h): first the one beside
// Pixcheck.exe, then any other the user picks (the one copied beside a
// generated executable, say).

#include <windows.h>

#include <optional>
#include <string>

namespace imagefinder::win32 {

// The notices that the program file at path carries; nothing when it cannot
// be loaded as a resource file or carries none.
std::optional<std::string> NoticesOfProgram(const std::string& path);

// Shows the box, modal to owner, until it is closed.
void ShowAboutBox(HWND owner);

}  // namespace imagefinder::win32
