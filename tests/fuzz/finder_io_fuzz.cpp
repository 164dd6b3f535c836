// What the image finder reads from its caller and what it publishes: the
// numbers of its command line (StrToIntOrZero), the request made of the
// arguments and the result line.
//
// Input: NUL-separated arguments; the first is also read as a number.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "imagefinder/finder_io.h"

using namespace imagefinder;

namespace {

bool AllDigits(std::string_view s, int base) {
  if (s.empty()) return false;
  for (char c : s) {
    const bool dec = c >= '0' && c <= '9';
    const bool hex = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!(dec || (base == 16 && hex))) return false;
  }
  return true;
}

// The number as the contract of StrToIntOrZero states it, worked out with
// the standard library's conversion.
int32_t ExpectedNumber(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  bool negative = false;
  int base = 10;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  } else if (text.starts_with("0x") || text.starts_with("0X")) {
    base = 16;
    text.remove_prefix(2);
  } else if (!text.empty() && (text.front() == '$' || text.front() == 'x' || text.front() == 'X')) {
    base = 16;
    text.remove_prefix(1);
  }
  if (!AllDigits(text, base)) return 0;
  uint64_t magnitude = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  if (ec != std::errc() || end != text.data() + text.size()) return 0;
  const uint64_t limit = uint64_t{std::numeric_limits<int32_t>::max()} + (negative ? 1 : 0);
  if (magnitude > limit) return 0;
  return static_cast<int32_t>(negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude));
}

std::vector<std::string_view> Fields(std::string_view line, char separator) {
  std::vector<std::string_view> fields;
  for (;;) {
    const size_t at = line.find(separator);
    fields.push_back(line.substr(0, at));
    if (at == std::string_view::npos) return fields;
    line.remove_prefix(at + 1);
  }
}

int64_t Decimal(std::string_view s) {
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  FUZZ_CHECK(ec == std::errc() && end == s.data() + s.size());
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args;
  for (std::string_view f : Fields(bytes, '\0')) args.emplace_back(f);

  for (const auto& a : args) FUZZ_CHECK(StrToIntOrZero(a) == ExpectedNumber(a));

  const std::optional<SearchRequest> request = RequestFromArguments(args);
  FUZZ_CHECK(request.has_value() == (args.size() >= 4));
  if (request) {
    FUZZ_CHECK(request->TemplatePath == args[0] && request->ImagePath == args[1]);
    FUZZ_CHECK(request->MethodNo == StrToIntOrZero(args[2]));
    FUZZ_CHECK(request->ThresholdOffset == StrToIntOrZero(args[3]));
  }

  // The result line of numbers taken from the input, read back field by field.
  int32_t numbers[5] = {};
  for (size_t i = 0; i < 5; ++i) {
    for (size_t k = 0; k < 4; ++k) {
      const size_t at = i * 4 + k;
      numbers[i] = static_cast<int32_t>(static_cast<uint32_t>(numbers[i]) << 8 | (at < size ? data[at] : 0u));
    }
  }
  MatchOutputs out;
  out.MatchX = numbers[1];
  out.MatchY = numbers[2];
  out.TemplateWidth = numbers[3];
  out.TemplateHeight = numbers[4];
  out.Found = size > 20 && (data[20] & 1);
  const std::string line = ResultLine(numbers[0], out);
  const auto fields = Fields(line, ',');
  FUZZ_CHECK(fields.size() == 6);
  for (size_t i = 0; i < 5; ++i) FUZZ_CHECK(Decimal(fields[i]) == numbers[i]);
  FUZZ_CHECK(fields[5] == (out.Found ? "true" : "false"));
  // What a player reads back with the same conversion.
  for (size_t i = 0; i < 5; ++i) FUZZ_CHECK(StrToIntOrZero(fields[i]) == numbers[i]);
  return 0;
}
