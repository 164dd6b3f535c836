#pragma once
// Loading a library of the system folder, and never a file of the same name
// planted beside the program or in the current folder.

#include <windows.h>

namespace win32 {

// Loads the library `name` (a bare file name such as L"hhctrl.ocx") from the
// system folder. Where the system knows LOAD_LIBRARY_SEARCH_SYSTEM32 (Windows
// 8, and Windows 7 with the update that added AddDllDirectory) that flag
// asks for it; elsewhere the library is loaded by its full path in the
// system folder. Null when it cannot be loaded; GetLastError() tells why.
HMODULE LoadSystemLibrary(const wchar_t* name);

// The same, told whether the system knows the search flags; the public
// function asks kernel32 for AddDllDirectory, whose presence says so.
HMODULE LoadSystemLibrary(const wchar_t* name, bool search_flags_known);

}  // namespace win32
