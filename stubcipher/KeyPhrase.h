#pragma once
// The stub key phrase: the text under which the player stubs are enciphered.
// It is a setting, "KeyPhrase" in section [Stub] of Cwvpack.ini in the
// converter's folder; when the file or the key is missing the shipped value
// applies. The phrase is a secret of the distribution: never print or log it.

#include <optional>
#include <string>
#include <string_view>

namespace stubcipher {

inline constexpr std::string_view kSettingsFileName = "Cwvpack.ini";
inline constexpr std::string_view kShippedKeyPhrase = "Tandem Quills";

// The text of an INI file as the Windows profile functions read it: a file
// that starts with the UTF-16 byte-order mark (little or big endian) is
// UTF-16 and comes back as UTF-8; the UTF-8 mark is dropped; any other file
// is taken as it is (bytes of the system's ANSI code page). A phrase with
// characters beyond ASCII therefore reaches the cipher as UTF-8 from a file
// with a mark and as ANSI bytes from one without; the shipped phrase is
// ASCII, which is the same in all of them.
std::string DecodeIniText(std::string_view file_bytes);

// The value of key in section of an INI text, or nothing, as the Windows
// profile functions read it: a line ends at CR LF, a lone LF or a lone CR;
// section and key names compare without regard to ASCII case; only the
// first section of the name is read, and in it the first line of the key;
// the value loses surrounding blanks, ends at a NUL, and then loses one
// pair of quotes around what is left.
std::optional<std::string> FindIniValue(std::string_view ini_text, std::string_view section,
                                        std::string_view key);

// The key phrase set in the settings file of the given folder (ending with a
// path separator), or the shipped value when there is none.
std::string ReadKeyPhrase(const std::string& folder);

}  // namespace stubcipher
