/*
 * Turns argument texts into a search request and a search result into one comma-separated line.
 * RequestFromArguments reads its numbers through StrToIntOrZero, which picks base and limit from
 * the prefix and leaves the checking to Digits.
 */
#include "imagefinder/finder_io.h"

#include <limits>

namespace imagefinder {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value of a non-empty run of digits in the base that fills the whole
// text, or nothing when a character is not a digit or the value passes
// limit.
std::optional<int64_t> Digits(std::string_view text, int base, int64_t limit) {
  // This makes a bare sign or prefix such as "-" or "0x" count as no number.
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    const int d = HexDigit(c);
    if (d < 0 || d >= base) return std::nullopt;
    value = value * base + d;
    // Checked after each digit, so value stays small enough that the next multiplication cannot
    // overflow 64 bits.
    if (value > limit) return std::nullopt;
  }
  return value;
}

}  // namespace

int32_t StrToIntOrZero(std::string_view text) {
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);

  std::optional<int64_t> value;
  if (text.starts_with('-')) {
    // The limit is one higher here so that -2147483648 is accepted, while 2147483648 gives 0.
    value = Digits(text.substr(1), 10, kMax + 1);
    if (value) *value = -*value;
  } else if (text.starts_with('+')) {
    value = Digits(text.substr(1), 10, kMax);
  } else if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X')) {
    // Hexadecimal does not wrap to negative: "$FFFFFFFF" passes the limit and gives 0.
    value = Digits(text.substr(1), 16, kMax);
  } else if (text.starts_with("0x") || text.starts_with("0X")) {
    value = Digits(text.substr(2), 16, kMax);
  } else {
    value = Digits(text, 10, kMax);
  }
  // Unreadable text and a real zero look the same to the caller.
  return value ? static_cast<int32_t>(*value) : 0;
}

std::optional<SearchRequest> RequestFromArguments(const std::vector<std::string>& args) {
  // Arguments after the fourth are ignored.
  if (args.size() < 4) return std::nullopt;
  return SearchRequest{args[0], args[1], StrToIntOrZero(args[2]), StrToIntOrZero(args[3])};
}

std::string ResultLine(int32_t Score, const MatchOutputs& outputs) {
  return std::to_string(Score) + ',' + std::to_string(outputs.MatchX) + ',' + std::to_string(outputs.MatchY) + ',' +
         std::to_string(outputs.TemplateWidth) + ',' + std::to_string(outputs.TemplateHeight) + ',' +
         (outputs.Found ? "true" : "false");
}

}  // namespace imagefinder
