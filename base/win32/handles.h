#pragma once
// Owners of Win32 handles: each closes its handle exactly once.

#include <windows.h>

#include <utility>

namespace win32 {

template <typename T, auto Close>
class Unique {
 public:
  Unique() = default;
  explicit Unique(T handle) : handle_(handle) {}
  Unique(Unique&& other) noexcept : handle_(std::exchange(other.handle_, T{})) {}
  Unique& operator=(Unique&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.handle_, T{}));
    return *this;
  }
  Unique(const Unique&) = delete;
  Unique& operator=(const Unique&) = delete;
  ~Unique() { Reset(); }

  T Get() const { return handle_; }
  explicit operator bool() const { return handle_ != T{}; }
  void Reset(T handle = T{}) {
    if (handle_ != T{}) Close(handle_);
    handle_ = handle;
  }

 private:
  T handle_{};
};

// Kernel objects (mutexes, files); never INVALID_HANDLE_VALUE here.
using UniqueHandle = Unique<HANDLE, &CloseHandle>;
using UniqueKey = Unique<HKEY, &RegCloseKey>;
using UniqueModule = Unique<HMODULE, &FreeLibrary>;
using UniqueHook = Unique<HHOOK, &UnhookWindowsHookEx>;
using UniqueWindow = Unique<HWND, &DestroyWindow>;
// Fonts, brushes and bitmaps.
using UniqueGdiObject = Unique<HGDIOBJ, &DeleteObject>;
// Icons that are not shared (LoadImage without LR_SHARED, CreateIcon…).
using UniqueIcon = Unique<HICON, &DestroyIcon>;

}  // namespace win32
