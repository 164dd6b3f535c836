// The wizard window's focus and its default button.
#include "converter/win32/uniCwvpack.h"

#include <commctrl.h>

#include "converter/win32/control_ids.h"
#include "converter/win32/wizard_window.h"

namespace win32 {

using namespace wizard_window;

// --- Focus and the default button ---------------------------------------------

// The push buttons report when they gain and lose the focus, so that the
// default-button look follows the focus however it moved, by the mouse too.
LRESULT CALLBACK TfrmCwvpack::PushButtonProc(HWND button, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                             DWORD_PTR ref) {
  auto* self = reinterpret_cast<TfrmCwvpack*>(ref);
  const LRESULT result = DefSubclassProc(button, msg, wp, lp);
  switch (msg) {
    case WM_SETFOCUS:
      self->UpdateDefaultLook();
      break;
    case WM_KILLFOCUS:
      // Where the focus goes is known once it has got there.
      if (self->handle_) PostMessageW(self->handle_, kSettleDefaultLook, 0, 0);
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(button, PushButtonProc, 0);
      break;
  }
  return result;
}

HWND TfrmCwvpack::FirstTabStop() const { return GetNextDlgTabItem(handle_, nullptr, FALSE); }

void TfrmCwvpack::MoveFocus(HWND control) {
  // Through the dialog manager, which also selects an edit box's text and
  // moves the default-button look.
  if (control) SendMessageW(handle_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
}

void TfrmCwvpack::SettleFocus() {
  if (!handle_ || GetActiveWindow() != handle_) return;
  HWND focus = GetFocus();
  if (focus && focus != handle_ && IsChild(handle_, focus) && IsWindowVisible(focus) && IsWindowEnabled(focus))
    return;
  MoveFocus(FirstTabStop());
}

void TfrmCwvpack::UpdateDefaultLook() {
  if (!handle_) return;
  // The focused push button looks like the default button, as Enter presses
  // it; with the focus anywhere else, Next does.
  HWND focus = GetFocus();
  HWND next = Control(ids::kNext);
  HWND look = next;
  for (int id : kPushButtons)
    if (Control(id) == focus) look = focus;
  for (int id : kPushButtons) {
    HWND button = Control(id);
    const LONG want = button == look ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    if ((GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK) != want) SendMessageW(button, BM_SETSTYLE, want, TRUE);
  }
}

void TfrmCwvpack::DisableButton(int id) {
  HWND button = Control(id);
  // A disabled button drops the focus to nowhere: it goes on first.
  if (GetFocus() == button) {
    HWND first = FirstTabStop();
    MoveFocus(first != button ? first : nullptr);
  }
  EnableWindow(button, FALSE);
}

}  // namespace win32
