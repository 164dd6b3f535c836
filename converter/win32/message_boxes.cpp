#include "converter/win32/message_boxes.h"

#include "base/utf.h"
#include "base/win32/handles.h"
#include "converter/texts.h"

namespace win32 {
namespace {

// Runs on this thread only, while a box of ours opens: the box is fully
// built when it is first activated, so its buttons can be relabelled then.
LRESULT CALLBACK LabelButtons(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HCBT_ACTIVATE) {
    HWND box = reinterpret_cast<HWND>(wparam);
    wchar_t cls[16] = {};
    GetClassNameW(box, cls, 16);
    if (std::wstring_view(cls) == L"#32770") {
      struct Label {
        int id;
        std::string_view text;
      };
      for (const Label& l : {Label{IDOK, converter::kOkButton}, Label{IDYES, converter::kYesButton},
                             Label{IDNO, converter::kNoButton}})
        if (HWND button = GetDlgItem(box, l.id)) SetWindowTextW(button, base::Widen(std::string(l.text)).c_str());
    }
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

}  // namespace

int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT style) {
  UniqueHook hook(SetWindowsHookExW(WH_CBT, LabelButtons, nullptr, GetCurrentThreadId()));
  return MessageBoxW(owner, base::Widen(text).c_str(), base::Widen(caption).c_str(), style);
}

void WinMessageBoxes::Warning(const std::string& text) {
  ShowMessageBox(owner_(), text, std::string(converter::kWarningCaption), MB_OK | MB_ICONWARNING);
}

void WinMessageBoxes::Information(const std::string& text) {
  ShowMessageBox(owner_(), text, std::string(converter::kInformationCaption), MB_OK | MB_ICONINFORMATION);
}

bool WinMessageBoxes::Confirm(const std::string& text) {
  return ShowMessageBox(owner_(), text, std::string(converter::kConfirmCaption), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void WinMessageBoxes::ShowError(const std::string& text) {
  ShowMessageBox(owner_(), text, title_(), MB_OK | MB_ICONERROR);
}

}  // namespace win32
