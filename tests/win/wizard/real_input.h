#pragma once
// Real input for the tests: mouse clicks at points of the screen, key
// presses and typed text, sent with SendInput as a user's devices would send
// them, to whatever window is under the mouse or has the keyboard.

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "base/utf.h"
#include "win_harness.h"

namespace live {

using namespace std::chrono_literals;

inline void Send(std::initializer_list<INPUT> inputs) {
  std::vector<INPUT> v(inputs);
  SendInput(static_cast<UINT>(v.size()), v.data(), sizeof(INPUT));
}

inline INPUT MouseInput(DWORD flags, LONG dx = 0, LONG dy = 0) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dx = dx;
  in.mi.dy = dy;
  in.mi.dwFlags = flags;
  return in;
}

inline INPUT KeyInput(WORD vk, bool up) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return in;
}

// Moves the mouse to a screen point and clicks the left button there.
inline void ClickAt(POINT p) {
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  // Absolute coordinates run from 0 to 65535 over the screen.
  const LONG dx = static_cast<LONG>((p.x * 65536LL + w / 2) / w);
  const LONG dy = static_cast<LONG>((p.y * 65536LL + h / 2) / h);
  auto move_there = [&] {
    Send({MouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, dx, dy)});
    harness::WaitUntil(
        [&] {
          POINT at;
          GetCursorPos(&at);
          return std::abs(at.x - p.x) <= 1 && std::abs(at.y - p.y) <= 1;
        },
        harness::kPatience);
  };
  move_there();
  // Two clicks at one place within the double-click time are one double
  // click to the system; a test's separate clicks are a person's separate
  // clicks. So the second waits until that time has passed, with the mouse
  // away meanwhile (resting on a control that long would bring up its tool
  // tip), and clicks as soon as it is back.
  static POINT last_point{-100000, -100000};
  static auto last_time = std::chrono::steady_clock::time_point{};
  const auto double_click = std::chrono::milliseconds(GetDoubleClickTime() + 100);
  const auto since = std::chrono::steady_clock::now() - last_time;
  if (std::abs(p.x - last_point.x) <= GetSystemMetrics(SM_CXDOUBLECLK) &&
      std::abs(p.y - last_point.y) <= GetSystemMetrics(SM_CYDOUBLECLK) && since < double_click) {
    Send({MouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, 0, 0)});
    Sleep(static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(double_click - since).count()));
    move_there();
  }
  Send({MouseInput(MOUSEEVENTF_LEFTDOWN), MouseInput(MOUSEEVENTF_LEFTUP)});
  last_point = p;
  last_time = std::chrono::steady_clock::now();
}

// Clicks a window in the middle, or at a point of its client area.
inline void ClickWindow(HWND w, std::optional<POINT> at = std::nullopt) {
  POINT p;
  if (at) {
    p = *at;
  } else {
    RECT r;
    GetClientRect(w, &r);
    p = {r.right / 2, r.bottom / 2};
  }
  ClientToScreen(w, &p);
  // A person clicks what they see under the mouse: when another window lies
  // over the point (a tool tip that the last click left showing there), the
  // mouse goes away until that window has gone, then comes back.
  const HWND root = GetAncestor(w, GA_ROOT);
  auto shows_window = [&] {
    const HWND at = WindowFromPoint(p);
    return at && GetAncestor(at, GA_ROOT) == root;
  };
  if (!shows_window()) {
    Send({MouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, 0, 0)});
    harness::WaitUntil(shows_window, harness::kPatience);
  }
  ClickAt(p);
}

// Presses and releases a key, with modifiers held down around it.
inline void Press(WORD vk, std::initializer_list<WORD> modifiers = {}) {
  for (WORD m : modifiers) Send({KeyInput(m, false)});
  Send({KeyInput(vk, false), KeyInput(vk, true)});
  for (WORD m : modifiers) Send({KeyInput(m, true)});
}

// Types text as a keyboard with an input method would: character by character.
inline void Type(const std::string& utf8) {
  for (wchar_t c : base::Widen(utf8)) {
    INPUT down{};
    down.type = INPUT_KEYBOARD;
    down.ki.wScan = c;
    down.ki.dwFlags = KEYEVENTF_UNICODE;
    INPUT up = down;
    up.ki.dwFlags |= KEYEVENTF_KEYUP;
    Send({down, up});
  }
}

}  // namespace live
