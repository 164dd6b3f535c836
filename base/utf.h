#pragma once
// UTF-8 <-> UTF-16 at the Windows boundary. Inside the programs every text is
// UTF-8; a Win32 call gets the UTF-16 form made here, and its answer comes
// back through Narrow. Ill-formed input becomes U+FFFD rather than failing,
// as the Windows conversions do.

#include <filesystem>
#include <string>
#include <string_view>

namespace base {

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

#ifdef _WIN32
// wchar_t is a UTF-16 code unit on Windows.
inline std::wstring Widen(std::string_view utf8) {
  std::u16string s = Utf8ToUtf16(utf8);
  return std::wstring(s.begin(), s.end());
}
inline std::string Narrow(std::wstring_view wide) {
  return Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}
#endif

// A filesystem path from a UTF-8 text, whatever the platform's native form is.
inline std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
inline std::string PathToUtf8(const std::filesystem::path& p) {
  std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

}  // namespace base
