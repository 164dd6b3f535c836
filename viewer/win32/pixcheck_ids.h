#pragma once
// Names that the match viewer's window shares with the programs that drive
// it: its window class, its settings key and the ids of its controls.

namespace imagefinder::win32::pixcheck {

inline constexpr wchar_t kFormClass[] = L"TfrmPixcheck";
// Under HKEY_CURRENT_USER: the converter's key, the viewer's own subkey.
inline constexpr char kSettingsKey[] = "Software\\Velmora\\Cwvpack\\Pixcheck";

enum ControlId : int {
  kTemplateLabel = 101,
  kTemplatePath = 102,
  kTemplateBrowse = 103,
  kImageLabel = 104,
  kImagePath = 105,
  kImageBrowse = 106,
  kCapture = 107,
  kSave = 108,
  kMethodLabel = 109,
  kRad1 = 110,
  kRad2 = 111,
  kRad3 = 112,
  kThresholdLabel = 113,
  kThreshold = 114,
  kThresholdSpin = 115,
  kHeatMap = 116,
  kCopy = 117,
  kResultLabel = 118,
  kResult = 119,  // read-only edit: exactly the result line
  kValues = 120,  // MinValue, MaxValue, the score, found or not
  kRange = 121,   // the range of T in words, or why there is no verdict
  kStatus = 122,  // searching, the capture's countdown, an unsaved capture,
                  // the score under the mouse pointer
  kZoomIn = 123,
  kZoomOut = 124,
  kZoomFit = 125,
  kZoom = 126,             // the scale of the search image in words
  kLegend = 127,           // owner-drawn: the heat map's colour scale; its
                           // text says the same in words
  kMatchLabel = 128,
  kMatchView = 129,        // owner-drawn: the template beside its match
  kPlacementsLabel = 130,
  kWarning = 131,          // the macro may find another place, or nothing
  kPlacements = 132,       // read-only multi-line edit: one line a placement
  kMethodsLabel = 133,
  kMethods = 134,          // read-only multi-line edit: the three methods
  kMethod3Note = 135,      // what method 3's verdict does not say
  kCutMode = 136,          // push-like check box: a drag on the search image cuts a template
  kSaveTemplate = 137,     // saves the cut template (BMP or PNG)
  kTakeProposal = 138,     // takes the proposed enlargement as the cut
  kSaveScaled = 139,       // saves the template resized to the screen's scaling
  kCure = 140,             // the cut template, the enlargement proposed, or why none helps
};

// The window menu's item that opens the about box (a system command: a
// multiple of 16 below 0xF000), and the about box's controls.
inline constexpr unsigned kAboutCommand = 0x0110;
enum AboutControlId : int {
  kAboutProductText = 201,
  kAboutNoticesLabel = 202,
  kAboutNotices = 203,  // read-only multi-line edit: the notices' text
  kAboutOtherPixseek = 204,
};

}  // namespace imagefinder::win32::pixcheck
