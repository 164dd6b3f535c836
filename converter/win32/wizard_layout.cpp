#include "converter/win32/wizard_layout.h"

#include <commctrl.h>

#include <algorithm>
#include <string_view>

#include "base/utf.h"
#include "base/win32/dpi.h"
#include "converter/texts.h"
#include "converter/win32/control_ids.h"

namespace win32::wizard_layout {
namespace {

// SS_LEFTNOWORDWRAP clips a text that is wider than its box instead of wrapping it, and
// SS_NOPREFIX shows an ampersand as it is.
constexpr DWORD kLabel = SS_LEFTNOWORDWRAP | SS_NOPREFIX;
constexpr DWORD kWrappedLabel = SS_LEFT | SS_NOPREFIX;
constexpr DWORD kPush = WS_TABSTOP | BS_PUSHBUTTON;

const Control kControls[] = {
    {ids::kTitle, -1, L"STATIC", converter::kTitleStep0.data(), kLabel, 0, {123, 11, 244, 16}, Font::Title},

    // Page 0: the settings file.
    {ids::kLabel1, 0, L"STATIC", "", kWrappedLabel, 0, {1, 2, 339, 100}, Font::Normal, 117},
    {ids::kLabel2, 0, L"STATIC", converter::kChooseSettingsLabel, kLabel, 0, {13, 119, 222, 12}, Font::Normal},
    {ids::kCwvName, 0, WC_EDITW, "", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, {14, 140, 293, 20}, Font::Normal},
    {ids::kBrowse, 0, WC_BUTTONW, "", BS_OWNERDRAW, 0, {309, 138, 23, 23}, Font::Normal},

    // Page 1: the run options.
    {ids::kLabel3, 1, L"STATIC", converter::kVisibilityLabel, kLabel, 0, {4, 2, 159, 12}, Font::Normal},
    {ids::kRad1, 1, WC_BUTTONW, converter::kHiddenOption, WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, {16, 21, 113, 17},
     Font::Normal},
    {ids::kRad2, 1, WC_BUTTONW, converter::kTrayOption, BS_AUTORADIOBUTTON, 0, {16, 44, 163, 17}, Font::Normal},
    {ids::kDouji, 1, WC_BUTTONW, converter::kStartAtLaunchOption, WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX | WS_DISABLED, 0,
     {36, 68, 129, 17}, Font::Normal},
    {ids::kEndClose, 1, WC_BUTTONW, converter::kExitAtEndOption, WS_TABSTOP | BS_AUTOCHECKBOX | WS_DISABLED, 0,
     {36, 94, 161, 17}, Font::Normal},
    {ids::kHotClose, 1, WC_BUTTONW, converter::kExitOnKeyOption, WS_TABSTOP | BS_AUTOCHECKBOX | WS_DISABLED, 0,
     {36, 119, 185, 17}, Font::Normal},
    {ids::kLabel5, 1, L"STATIC", converter::kNoteMark, kLabel | WS_GROUP, 0, {19, 148, 13, 12}, Font::Bold},
    {ids::kLabel4, 1, L"STATIC",
     converter::kControlKeyNote,
     kWrappedLabel, 0, {34, 148, 297, 27}, Font::Normal, 177},

    // Page 2: the executable's name.
    {ids::kLabel6, 2, L"STATIC",
     converter::kNameStepText,
     kWrappedLabel, 0, {6, 8, 333, 54}, Font::Normal},
    {ids::kLabel7, 2, L"STATIC", converter::kFileNameLabel, kLabel, 0, {16, 73, 59, 12}, Font::Normal},
    {ids::kExeName, 2, WC_EDITW, "", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, {79, 70, 254, 20}, Font::Normal},
    {ids::kProgress, 2, PROGRESS_CLASSW, "", 0, 0, {24, 140, 292, 22}, Font::Normal},

    // Page 3: done. lblExeName is owner-drawn to centre its lines
    // vertically; it reports the mouse to its tooltip.
    {ids::kImage2, 3, L"STATIC", "", SS_ICON, 0, {7, 6, 32, 32}, Font::Normal},
    {ids::kExePath, 3, L"STATIC", "", SS_OWNERDRAW | SS_NOTIFY, 0, {48, 9, 289, 28}, Font::Normal},
    {ids::kLabel8, 3, L"STATIC", converter::kDoneStepText,
     kWrappedLabel, 0, {7, 54, 229, 36}, Font::Normal, 108},
    {ids::kOpenFolder, 3, WC_BUTTONW, converter::kOpenFolderButton, kPush, 0, {8, 110, 166, 25}, Font::Normal},
    {ids::kRestart, 3, L"STATIC", converter::kRestartLink, kLabel | SS_NOTIFY, 0, {252, 152, 57, 12}, Font::Link, 170},

    // The button row.
    {ids::kHelp, -1, WC_BUTTONW, converter::kHelpButton, kPush, 0, {12, 244, 83, 25}, Font::Normal},
    {ids::kBack, -1, WC_BUTTONW, converter::kBackButton, kPush | WS_DISABLED, 0, {200, 244, 83, 25}, Font::Normal},
    {ids::kNext, -1, WC_BUTTONW, converter::kNextButton, WS_TABSTOP | BS_DEFPUSHBUTTON | WS_DISABLED, 0, {283, 244, 83, 25},
     Font::Normal},
    {ids::kClose, -1, WC_BUTTONW, converter::kCloseButton, kPush, 0, {377, 244, 83, 25}, Font::Normal},
};

// True for check boxes and radio buttons, not for push buttons. The class must be tested too,
// because style bits mean something else in other classes: SS_ICON of a STATIC has the same value
// as BS_AUTOCHECKBOX. The button type is a number in the low bits, not a set of flags, hence the
// mask and the comparison.
bool IsButtonRow(const Control& c) {
  const DWORD type = c.Style & BS_TYPEMASK;
  return c.Class == std::wstring_view(WC_BUTTONW) && (type == BS_AUTOCHECKBOX || type == BS_AUTORADIOBUTTON);
}

}  // namespace

std::span<const Control> Controls() { return kControls; }

Box Page(int page) { return {120, 44, 343, page == 0 ? 179 : 177}; }

Box Bevel() { return {120, 34, 344, 10}; }

Box Scaled(const Box& at, UINT dpi, bool button_row) {
  const int left = ScaleForDpi(at.Left, dpi);
  const int top = ScaleForDpi(at.Top, dpi);
  // Width and height are differences of scaled edges, not scaled lengths: kBack ends at 200 + 83 =
  // 283, where kNext starts, so both get the same pixel whatever the rounding.
  int height = ScaleForDpi(at.Bottom(), dpi) - top;
  // The extra height goes downwards and the top stays, so such a row can end below its scaled
  // bottom edge.
  if (button_row) height = std::max(height, ButtonRowHeight(at.Height, dpi));
  return {left, top, ScaleForDpi(at.Right(), dpi) - left, height};
}

Box Scaled(const Control& control, UINT dpi) { return Scaled(control.At, dpi, IsButtonRow(control)); }

SIZE ClientSize(UINT dpi) { return {ScaleForDpi(kClientWidth, dpi), ScaleForDpi(kClientHeight, dpi)}; }

int FontHeight(Font font, UINT dpi) { return ScaleForDpi(font == Font::Title ? 16 : 12, dpi); }

HFONT CreateFontFor(Font font, UINT dpi) {
  const int weight = font == Font::Title || font == Font::Bold ? FW_BOLD : FW_NORMAL;
  // A negative height asks for the character height without the internal leading; a positive one
  // would mean the whole cell. The caller owns the font and has to delete it.
  return CreateFontW(-FontHeight(font, dpi), 0, 0, 0, weight, FALSE, font == Font::Link, FALSE, SHIFTJIS_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                     base::Widen("ＭＳ Ｐゴシック").c_str());
}

}  // namespace win32::wizard_layout
