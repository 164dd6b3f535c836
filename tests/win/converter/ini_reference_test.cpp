// The key phrase setting read as the system reads it: for each file, well
// formed or odd, FindIniValue (after DecodeIniText) gives what
// GetPrivateProfileStringW gives for [Stub] KeyPhrase, or both find nothing.
// The system's answer is UTF-16; it is compared in the bytes that ours gives:
// the ANSI code page for a file without a byte-order mark (which the system
// reads in that code page), UTF-8 for one with a mark.
// Runs under code page 932 and again under 1252.

#include <windows.h>

#include <gtest/gtest.h>

#include "base/utf.h"
#include "converter_harness.h"
#include "stubcipher/KeyPhrase.h"

using namespace cwvtest;

namespace {

// The UTF-16 form of an ASCII text, with its byte-order mark.
std::string Utf16(std::string_view ascii, bool little_endian) {
  std::string out = little_endian ? "\xFF\xFE" : "\xFE\xFF";
  for (char c : ascii) {
    out += little_endian ? c : '\0';
    out += little_endian ? '\0' : c;
  }
  return out;
}

std::string Ansi(const std::wstring& text) {
  const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), bytes.data(), n, nullptr, nullptr);
  return bytes;
}

// What the system reads from the file: nothing when it finds no value.
std::optional<std::string> SystemValue(const std::string& path, bool marked) {
  constexpr wchar_t kNone[] = L"\x1\x2 none";
  wchar_t buffer[512] = {};
  const DWORD n = GetPrivateProfileStringW(L"Stub", L"KeyPhrase", kNone, buffer, 512, base::Widen(path).c_str());
  const std::wstring value(buffer, n);
  if (value == kNone) return std::nullopt;
  return marked ? base::Narrow(value) : Ansi(value);
}

class IniReference : public Installation {};

}  // namespace

TEST_F(IniReference, OursReadsWhatTheSystemReads) {
  using namespace std::string_literals;
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"plain", "[Stub]\r\nKeyPhrase=Tandem Quills\r\n"},
      {"no line break at the end", "[Stub]\r\nKeyPhrase=Tandem Quills"},
      {"LF only", "[Stub]\nKeyPhrase=lf\n"},
      {"CR only", "[Stub]\rKeyPhrase=cr\r"},
      {"blanks around", "  [ Stub ]  \r\n  KeyPhrase  =  spaced out  \r\n"},
      {"other case", "[STUB]\r\nkeyphrase=lower\r\n"},
      {"double quotes", "[Stub]\r\nKeyPhrase=\"quoted \"\r\n"},
      {"single quotes", "[Stub]\r\nKeyPhrase='quoted'\r\n"},
      {"one quote", "[Stub]\r\nKeyPhrase=\"open\r\n"},
      {"empty value", "[Stub]\r\nKeyPhrase=\r\n"},
      {"no equals sign", "[Stub]\r\nKeyPhrase\r\n"},
      {"commented out", "[Stub]\r\n;KeyPhrase=comment\r\n"},
      {"hash", "[Stub]\r\n#KeyPhrase=hash\r\n"},
      {"outside any section", "KeyPhrase=outside\r\n[Stub]\r\n"},
      {"in another section", "[Other]\r\nKeyPhrase=other\r\n"},
      {"the key twice", "[Stub]\r\nKeyPhrase=first\r\nKeyPhrase=second\r\n"},
      {"the section twice, the key in the second", "[Stub]\r\nOther=1\r\n[Other]\r\nKeyPhrase=no\r\n[Stub]\r\nKeyPhrase=second\r\n"},
      {"the section twice, the key in both", "[Stub]\r\nKeyPhrase=first\r\n[Stub]\r\nKeyPhrase=second\r\n"},
      {"the section twice, the first empty", "[Stub]\r\n[Stub]\r\nKeyPhrase=second\r\n"},
      {"section unclosed", "[Stub\r\nKeyPhrase=unclosed\r\n"},
      {"text after the section", "[Stub] text\r\nKeyPhrase=after\r\n"},
      {"a NUL inside the value", "[Stub]\r\nKeyPhrase=ab\0cd\r\n"s},
      {"a NUL after blanks", "[Stub]\r\nKeyPhrase= ab \0cd\r\n"s},
      {"a NUL in quotes", "[Stub]\r\nKeyPhrase=\"ab\0cd\"\r\n"s},
      {"a NUL before the section", "[Other]\r\nx=\0\r\n[Stub]\r\nKeyPhrase=after a NUL\r\n"s},
      {"equals sign in the value", "[Stub]\r\nKeyPhrase=a=b\r\n"},
      {"UTF-8 with its mark", "\xEF\xBB\xBF[Stub]\r\nKeyPhrase=marked\r\n"},
      {"UTF-8 mark, text beyond ASCII", "\xEF\xBB\xBF[Stub]\r\nKeyPhrase=\xE9\x9D\xB5\r\n"},
      {"UTF-16 LE", Utf16("[Stub]\r\nKeyPhrase=wide\r\n", true)},
      {"UTF-16 BE", Utf16("[Stub]\r\nKeyPhrase=wide big\r\n", false)},
      {"no mark, ANSI beyond ASCII", "[Stub]\r\nKeyPhrase=\x82\xA0\x82\xA2\r\n"},
      {"no mark, a UTF-8 text", "[Stub]\r\nKeyPhrase=\xE9\x9D\xB5\r\n"},
      {"empty file", ""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const std::string path = data + "Cwvpack.ini";
    WriteBytes(path, k.bytes);
    const bool marked = k.bytes.rfind("\xEF\xBB\xBF", 0) == 0 || k.bytes.rfind("\xFF\xFE", 0) == 0 ||
                        k.bytes.rfind("\xFE\xFF", 0) == 0;
    const std::optional<std::string> system = SystemValue(path, marked);
    const std::optional<std::string> ours =
        stubcipher::FindIniValue(stubcipher::DecodeIniText(k.bytes), "Stub", "KeyPhrase");
    EXPECT_EQ(ours, system);
  }
}
