#pragma once
// Small settings files for the converter's tests, as Shift-JIS bytes.

#include <string>
#include <string_view>
#include <vector>

#include "converter/settings_file.h"

namespace fixtures {

// Shift-JIS bytes of the feature keywords and other texts.
inline constexpr std::string_view kUrl = "\x82\x74\x82\x71\x82\x6B";        // "ＵＲＬ"
inline constexpr std::string_view kStandby = "\xBD\xC0\xDD\xCA\xDE\xB2";    // "ｽﾀﾝﾊﾞｲ"
inline constexpr std::string_view kHibernate = "\x8B\x78\x81\x40\x8E\x7E";  // "休　止"
inline constexpr std::string_view kLinkage = "\x98\x41\x8C\x67";            // "連携"
inline constexpr std::string_view kImage = "\x89\xE6\x94\x46\x8E\xAF";      // "画認識"
inline constexpr std::string_view kClick = "\xB8\xD8\xAF\xB8  ";            // "ｸﾘｯｸ" and two blanks
inline constexpr std::string_view kWait = "\x91\xD2\x81\x40\x8B\x40";       // "待　機"

// A header line of the given length: "C", the signature tail, the macro
// tool's text, the marks ")" at 57 and "0" at 70 and 71, then settings
// digits; byte 181 is message_mark when the header reaches it.
inline std::string Header(size_t length = 200, char message_mark = '0') {
  std::string h = "C" + std::string(converter::kSignatureTail) + " Ver9.00";
  h.resize(56, ' ');
  h += ")000000000000";  // bytes 57-69
  h += "00";             // bytes 70-71
  while (h.size() < std::max<size_t>(length, 181)) h += static_cast<char>('0' + h.size() % 10);
  h[180] = message_mark;
  h.resize(length);
  return h;
}

// A command line with the command field (bytes 16-21) and parameters up to
// the given length.
inline std::string Command(std::string_view field, size_t length = 40) {
  std::string line = "0001,0000,0000,";  // bytes 1-15
  line += field;
  line += ",100,200";
  while (line.size() < length) line += ' ';
  line.resize(length);
  return line;
}

// A valid settings file: the header and five plain commands, then extra.
inline std::vector<std::string> Lines(std::vector<std::string> extra = {}, std::string header = Header()) {
  std::vector<std::string> lines{header, Command(kClick), Command(kWait), Command(kClick), Command(kWait),
                                 Command(kClick)};
  lines.insert(lines.end(), extra.begin(), extra.end());
  return lines;
}

inline std::string Bytes(const std::vector<std::string>& lines) { return converter::JoinLines(lines); }

}  // namespace fixtures
