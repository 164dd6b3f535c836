#include "viewer/win32/pixcheck_about.h"

#include <commdlg.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/program_folder.h"
#include "base/utf.h"
#include "cwv_version.h"
#include "viewer/embedded_notices.h"
#include "viewer/texts.h"
#include "viewer/win32/pixcheck_ids.h"
#include "viewer/win32/pixcheck_services.h"

namespace imagefinder::win32 {
namespace {

namespace texts = viewer::texts;
using namespace pixcheck;

// A dialog template in memory: the box is laid out in dialog units, which
// follow the dialog font and so the display's scaling.
class DialogTemplate {
 public:
  DialogTemplate(DWORD style, short cx, short cy, const std::wstring& title) {
    Put32(style);
    Put32(0);                // extended style
    count_at_ = data_.size();
    Put16(0);                // the number of items, counted below
    Put16(0), Put16(0), Put16(static_cast<uint16_t>(cx)), Put16(static_cast<uint16_t>(cy));
    Put16(0), Put16(0);      // no menu, the dialog class
    PutText(title);
    Put16(9);                // DS_SETFONT: the point size and face
    PutText(L"MS Shell Dlg");
  }

  // cls: 0x0080 button, 0x0081 edit, 0x0082 static.
  void Add(uint16_t cls, DWORD style, short x, short y, short cx, short cy, int id, const std::wstring& text = {}) {
    while (data_.size() % 4) data_.push_back(0);
    Put32(WS_CHILD | WS_VISIBLE | style);
    Put32(0);
    Put16(static_cast<uint16_t>(x)), Put16(static_cast<uint16_t>(y)), Put16(static_cast<uint16_t>(cx)),
        Put16(static_cast<uint16_t>(cy));
    Put16(static_cast<uint16_t>(id));
    Put16(0xFFFF), Put16(cls);
    PutText(text);
    Put16(0);  // no creation data
    const uint16_t n = static_cast<uint16_t>(data_[count_at_] | (data_[count_at_ + 1] << 8)) + 1;
    data_[count_at_] = static_cast<uint8_t>(n & 0xFF);
    data_[count_at_ + 1] = static_cast<uint8_t>(n >> 8);
  }

  const DLGTEMPLATE* Get() {
    while (data_.size() % 4) data_.push_back(0);
    return reinterpret_cast<const DLGTEMPLATE*>(data_.data());
  }

 private:
  void Put16(uint16_t v) {
    data_.push_back(static_cast<uint8_t>(v & 0xFF));
    data_.push_back(static_cast<uint8_t>(v >> 8));
  }
  void Put32(uint32_t v) {
    Put16(static_cast<uint16_t>(v & 0xFFFF));
    Put16(static_cast<uint16_t>(v >> 16));
  }
  void PutText(const std::wstring& s) {
    for (wchar_t c : s) Put16(static_cast<uint16_t>(c));
    Put16(0);
  }

  std::vector<uint8_t> data_;
  size_t count_at_ = 0;
};

void SetText(HWND dialog, int id, const std::string& text) {
  SetDlgItemTextW(dialog, id, base::Widen(text).c_str());
}

// Shows the notices of the Pixseek.exe at path.
void ShowNoticesOf(HWND dialog, const std::string& path) {
  SetText(dialog, kAboutNoticesLabel, texts::Fill(texts::kAboutNoticesOf, {path}));
  const std::optional<std::string> notices = NoticesOfProgram(path);
  HWND edit = GetDlgItem(dialog, kAboutNotices);
  // The notices run to far more than an edit control takes by default.
  SendMessageW(edit, EM_SETLIMITTEXT, 0x7FFFFFFE, 0);
  SetText(dialog, kAboutNotices, notices ? *notices : texts::kAboutNoNotices);
}

void PickOtherPixseek(HWND dialog) {
  const std::wstring filter = FileFilter({texts::kAboutPixseekFilter, "Pixseek.exe;*.exe"});
  std::vector<wchar_t> file(32768, L'\0');
  OPENFILENAMEW ofn = FileDialog(dialog, filter, file, L"");
  ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR | OFN_FILEMUSTEXIST;
  if (GetOpenFileNameW(&ofn)) ShowNoticesOf(dialog, base::Narrow(file.data()));
}

INT_PTR CALLBACK AboutProc(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      SetText(dialog, kAboutProductText,
              texts::Fill(texts::kAboutProduct, {CWV_PRODUCT_NAME, CWV_VERSION_TEXT, CWV_COPYRIGHT, CWV_LICENSE}));
      ShowNoticesOf(dialog, base::ProgramFolder() + "Pixseek.exe");
      SetFocus(GetDlgItem(dialog, IDOK));
      return FALSE;  // the focus is set
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDOK:
        case IDCANCEL:
          EndDialog(dialog, LOWORD(wp));
          return TRUE;
        case kAboutOtherPixseek:
          PickOtherPixseek(dialog);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

std::optional<std::string> NoticesOfProgram(const std::string& path) {
  HMODULE module = LoadLibraryExW(base::Widen(path).c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!module) return std::nullopt;
  std::optional<std::string> text;
  if (HRSRC found = FindResourceW(module, viewer::kNoticesResource, MAKEINTRESOURCEW(10) /* RT_RCDATA */)) {
    if (HGLOBAL loaded = LoadResource(module, found)) {
      const void* bytes = LockResource(loaded);
      if (bytes) text = viewer::UnpackNotices({static_cast<const char*>(bytes), SizeofResource(module, found)});
    }
  }
  FreeLibrary(module);
  return text;
}

void ShowAboutBox(HWND owner) {
  DialogTemplate t(DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 340, 250,
                   base::Widen(texts::kAboutTitle));
  t.Add(0x0082, SS_LEFT, 7, 7, 326, 18, kAboutProductText);
  t.Add(0x0082, SS_LEFT, 7, 30, 326, 26, kAboutNoticesLabel);
  t.Add(0x0081, WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL,
        7, 58, 326, 164,
        kAboutNotices);
  t.Add(0x0080, WS_TABSTOP | BS_PUSHBUTTON, 7, 229, 110, 14, kAboutOtherPixseek, base::Widen(texts::kAboutOtherPixseek));
  t.Add(0x0080, WS_TABSTOP | BS_DEFPUSHBUTTON, 283, 229, 50, 14, IDOK, L"OK");
  DialogBoxIndirectParamW(reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(owner, GWLP_HINSTANCE)), t.Get(), owner,
                          AboutProc, 0);
}

}  // namespace imagefinder::win32
