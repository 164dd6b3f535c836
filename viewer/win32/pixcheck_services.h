#pragma once
// What the match viewer needs of Windows besides its window: the screen as
// an image, its settings as string values in the registry, the clipboard,
// and the pieces its file dialogs and error boxes share.

#include <windows.h>
#include <commdlg.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include <opencv2/core/mat.hpp>

namespace imagefinder::win32 {

// The screen's pixels inside bounds (a display's rectangle in device
// pixels: the program is per-monitor DPI-aware) as 8-bit BGR, one image
// pixel for each device pixel. Empty when the system refuses the copy or
// there is no memory for it.
cv::Mat CaptureScreen(const RECT& bounds);

// The string values (REG_SZ) under HKEY_CURRENT_USER\<key>; values of other
// types are left out. Empty when the key does not exist.
std::map<std::string, std::string> ReadStringValues(const std::string& key);
// Writes each value as REG_SZ, creating the key. False when the key cannot
// be created or a value cannot be written.
bool WriteStringValues(const std::string& key, const std::map<std::string, std::string>& values);

// Puts the text on the clipboard as Unicode text. False when the clipboard
// cannot be opened or filled.
bool SetClipboardText(HWND owner, const std::string& text);

// The filter of a file dialog: pairs of description and pattern, each
// ended by a NUL, the list ended by another.
std::wstring FileFilter(std::initializer_list<const char*> parts);

// The fields that the open and the save dialog share: owner, filter (first
// entry selected), the name buffer and the folder to start in. The strings
// and the buffer must outlive the dialog.
OPENFILENAMEW FileDialog(HWND owner, const std::wstring& filter, std::vector<wchar_t>& file,
                         const std::wstring& folder);

// The error box: the text, the program's name as caption, an OK button.
void ShowError(HWND owner, const std::string& text);

}  // namespace imagefinder::win32
