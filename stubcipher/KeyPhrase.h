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

// The value of key in section of an INI text, or nothing. Section and key
// names compare without regard to ASCII case, as the Windows profile
// functions do; the value loses surrounding blanks and one pair of quotes.
std::optional<std::string> FindIniValue(std::string_view ini_text, std::string_view section,
                                        std::string_view key);

// The key phrase set in the settings file of the given folder (ending with a
// path separator), or the shipped value when there is none.
std::string ReadKeyPhrase(const std::string& folder);

}  // namespace stubcipher
