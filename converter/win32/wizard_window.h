#pragma once
// What the files of the wizard window share: the window (uniCwvpack.cpp),
// its scaling and painting (wizard_paint.cpp) and its focus (wizard_focus.cpp).

#include <windows.h>

#include <string>

#include "converter/win32/control_ids.h"

namespace win32::wizard_window {

constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
// Gives the default-button look to the right button once the focus has
// settled after it left a push button.
constexpr UINT kSettleDefaultLook = WM_APP + 2;
// lblExeName: word-wrapped like a multi-line edit box.
constexpr UINT kExePathFormat = DT_LEFT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX;
constexpr COLORREF kWhite = RGB(255, 255, 255);
// The push buttons: the row at the bottom and the folder button of page 3.
constexpr int kPushButtons[] = {ids::kHelp, ids::kBack, ids::kNext, ids::kClose, ids::kOpenFolder};

std::wstring WideTextOf(HWND w);

}  // namespace win32::wizard_window
