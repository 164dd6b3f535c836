#pragma once
// What the files of the match viewer's window share and nobody else needs:
// its colours, its own message, the zoom step, and the veil over a picture
// of the previous request.

#include <windows.h>

namespace imagefinder::win32::form {

inline constexpr UINT kSearchDone = WM_APP + 1;     // the worker has an answer
inline constexpr UINT kDiagnosisDone = WM_APP + 2;  // and the second its cures
inline constexpr COLORREF kWhite = RGB(255, 255, 255);
inline constexpr COLORREF kFoundColour = RGB(0, 200, 0);
inline constexpr COLORREF kMissedColour = RGB(230, 0, 0);
// The runner-ups: apart from both verdict colours and from the heat map's
// hot end.
inline constexpr COLORREF kRunnerColour = RGB(255, 0, 255);
inline constexpr COLORREF kWarningColour = RGB(200, 0, 0);
// The cut being dragged, and the cures proposed (an enlargement, a resize).
inline constexpr COLORREF kCutColour = RGB(0, 90, 255);
inline constexpr COLORREF kProposalColour = RGB(255, 140, 0);
// One notch of the wheel, one press of + or −.
inline constexpr double kZoomStep = 1.25;

// A pale veil over a picture of the previous request, with the words at
// its top when there are any.
void Veil(HDC dc, const RECT& r, HFONT font, const char* words);

}  // namespace imagefinder::win32::form
