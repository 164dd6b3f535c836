#pragma once
// What goes into the image finder program and what comes out of it: the
// command-line arguments, read into a search request, and the result line
// that the program publishes in its window caption.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "imagefinder/matching.h"

namespace imagefinder {

// A text as a 32-bit signed integer, or 0 when it is not a valid one. Valid
// are: leading blanks, an optional "+" or "-", then decimal digits; or,
// without a sign, hexadecimal digits after "$", "x", "X", "0x" or "0X". An
// empty text, trailing characters (blanks included) and a value outside the
// 32-bit signed range give 0.
int32_t StrToIntOrZero(std::string_view text);

struct SearchRequest {
  std::string TemplatePath;
  std::string ImagePath;
  int32_t MethodNo = 0;
  int32_t ThresholdOffset = 0;
};

// The request in the arguments after the program's name: template path,
// search image path, method number, threshold offset; more are ignored.
// Nothing when there are fewer than four.
std::optional<SearchRequest> RequestFromArguments(const std::vector<std::string>& args);

// Six fields joined by "," without blanks: Score, MatchX, MatchY,
// TemplateWidth, TemplateHeight as decimal integers, Found as "true" or
// "false".
std::string ResultLine(int32_t Score, const MatchOutputs& outputs);

}  // namespace imagefinder
