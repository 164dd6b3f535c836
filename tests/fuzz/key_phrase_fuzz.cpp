// The key phrase setting: Cwvpack.ini as anyone may have edited it, read for
// [Stub] KeyPhrase (FindIniValue, ReadKeyPhrase), and the phrase given to the
// stub cipher as its key.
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
  const std::optional<std::string> value = FindIniValue(text, "Stub", "KeyPhrase");
  if (value) {
    FUZZ_CHECK(value->find('\n') == std::string::npos);
    FUZZ_CHECK(value->size() <= size);
  }
  // A setting added at the end counts only when the text has none; names
  // compare without regard to case, blanks around them do not count.
  const auto appended = FindIniValue(text + "\n [sTUB] \n\tkeyphrase = Quill Tandem \n", "Stub", "KeyPhrase");
  FUZZ_CHECK(appended == (value ? *value : std::string("Quill Tandem")));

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
