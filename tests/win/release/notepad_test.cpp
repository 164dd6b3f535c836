// The third-party notices as Notepad on Windows 7 opens them: a byte-order
// mark decides the encoding; without one, IsTextUnicode may take the bytes
// for UTF-16; else they are text of the ANSI code page. Whatever the code
// page, the names in the notices must read as they are written, and each
// line must end with CR LF (Notepad before Windows 10 shows a lone LF as
// nothing at all, running the lines together).

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "base/utf.h"

namespace {

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::wstring Decode(const std::string& bytes, UINT code_page) {
  if (bytes.empty()) return {};
  const int n = MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
  return out;
}

// The text that Notepad shows for the file's bytes.
std::wstring AsNotepadReads(const std::string& bytes) {
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) return Decode(bytes.substr(3), CP_UTF8);
  if (bytes.rfind("\xFF\xFE", 0) == 0) {
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
  }
  int tests = IS_TEXT_UNICODE_UNICODE_MASK;
  if (bytes.size() >= 2 && IsTextUnicode(bytes.data(), static_cast<int>(bytes.size()), &tests)) {
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
  }
  return Decode(bytes, CP_ACP);
}

const std::string kNotices = std::string(CWV_DIST_DIR) + "THIRD-PARTY-NOTICES.txt";

TEST(NotepadReading, TheNoticesReadAsWrittenUnderThisCodePage) {
  const std::string bytes = ReadBytes(kNotices);
  ASSERT_GT(bytes.size(), 1000u) << kNotices;
  const std::wstring shown = AsNotepadReads(bytes);
  // What the file says, in UTF-8 past its mark.
  const std::wstring meant = base::Widen(bytes.substr(3));
  EXPECT_TRUE(shown == meant) << "the code page is " << GetACP();
  // Names beyond ASCII among the holders, as written.
  EXPECT_NE(shown.find(L"Stefan Br\u00FCns"), std::wstring::npos);
  // Every line ends with CR LF.
  size_t lone = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] == L'\n' && (i == 0 || shown[i - 1] != L'\r')) ++lone;
  }
  EXPECT_EQ(lone, 0u);
  EXPECT_EQ(shown.substr(shown.size() - 2), L"\r\n");
}

// Without its mark the same file is not read as written where the code page
// is Japanese: what the test above guards against.
TEST(NotepadReading, WithoutTheMarkJapaneseWindowsMisreadsTheNames) {
  if (GetACP() != 932) GTEST_SKIP() << "the code page is " << GetACP();
  const std::string bytes = ReadBytes(kNotices).substr(3);
  EXPECT_EQ(AsNotepadReads(bytes).find(L"Stefan Br\u00FCns"), std::wstring::npos);
}

}  // namespace
