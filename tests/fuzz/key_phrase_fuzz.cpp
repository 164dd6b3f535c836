// The key phrase setting: Cwvpack.ini as anyone may have edited it, read for
// [Stub] KeyPhrase (DecodeIniText, FindIniValue, ReadKeyPhrase), and the
// phrase given to the stub cipher as its key.
//
// Input: the text of the settings file.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "stubcipher/Blowfish.h"
#include "stubcipher/KeyPhrase.h"

using namespace stubcipher;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::optional<std::string> raw = FindIniValue(text, "Stub", "KeyPhrase");
  if (raw) {
    FUZZ_CHECK(raw->find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
    FUZZ_CHECK(raw->size() <= size);
  }
  // A setting put first always counts (the first section of the name, the
  // first key in it); one added at the end never wins over the text's own,
  // and counts at most where the text has no section of the name. Names
  // compare without regard to case, blanks around them do not count; a lone
  // CR ends a line like LF.
  const auto first = FindIniValue("\r [sTUB] \n\tkeyphrase = Quill Tandem \r\n" + text, "Stub", "KeyPhrase");
  FUZZ_CHECK(first == std::string("Quill Tandem"));
  const auto appended = FindIniValue(text + "\r [sTUB] \n\tkeyphrase = Quill Tandem \r\n", "Stub", "KeyPhrase");
  if (raw)
    FUZZ_CHECK(appended == raw);
  else
    FUZZ_CHECK(!appended || *appended == "Quill Tandem");

  // The file's text as Windows reads it: a mark of UTF-8 or UTF-16 is no
  // part of it, and a file without a mark is taken as it is.
  const std::string decoded = DecodeIniText(text);
  const bool marked = text.starts_with("\xEF\xBB\xBF") || text.starts_with("\xFF\xFE") ||
                      text.starts_with("\xFE\xFF");
  if (!marked) FUZZ_CHECK(decoded == text);
  if (text.starts_with("\xEF\xBB\xBF")) FUZZ_CHECK(decoded == text.substr(3));
  const std::optional<std::string> value = FindIniValue(decoded, "Stub", "KeyPhrase");

  // The same text as the file beside the converter.
  const std::string& folder = fuzz::ScratchFolder();
  fuzz::WriteWholeFile(folder + std::string(kSettingsFileName), text);
  const std::string phrase = ReadKeyPhrase(folder);
  FUZZ_CHECK(phrase == value.value_or(std::string(kShippedKeyPhrase)));

  // The phrase as the cipher's key; a key schedule costs more than the rest
  // of a run, so a phrase is tried once.
  static std::string* last = new std::string;
  if (phrase != *last) {
    *last = phrase;
    TBlowfish cipher;
    bool refused = false;
    try {
      cipher.SetKey(phrase);
    } catch (const EKeyError&) {
      refused = true;
    }
    FUZZ_CHECK(refused == (phrase.empty() || phrase.size() > 56));
    FUZZ_CHECK(cipher.KeySet() == !refused);
  }
  return 0;
}
