// The image finder's command line and result line.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "imagefinder/finder_io.h"

using imagefinder::MatchOutputs;
using imagefinder::RequestFromArguments;
using imagefinder::ResultLine;
using imagefinder::StrToIntOrZero;

namespace {

// Refused text and a genuine "0" both give 0, so a caller cannot tell them apart. Leading spaces,
// one sign and leading zeros are accepted, but a trailing space or letter refuses the whole text.
// Hexadecimal must fit the positive int32_t range: $7FFFFFFF gives 2147483647, while $80000000
// gives 0 instead of wrapping to a negative number.
TEST(StrToIntOrZero, AcceptsOnlyWholeDecimalOrUnsignedHexadecimalIntegers) {
  const struct {
    const char* text;
    int32_t expected;
  } cases[] = {
      {"0", 0},
      {"7", 7},
      {"-5", -5},
      {"+5", 5},
      {" 7", 7},
      {"   -12", -12},
      {"007", 7},
      {"$A", 10},
      {"0xA", 10},
      {"0XA", 10},
      {"xff", 255},
      {"X1f", 31},
      {"$7FFFFFFF", 2147483647},
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<int32_t>::min()},
      {"+0000000000000000000042", 42},
      // Not valid: each gives 0.
      {"", 0},
      {" ", 0},
      {"-", 0},
      {"+", 0},
      {"$", 0},
      {"0x", 0},
      {"-$A", 0},
      {"-0xA", 0},
      {"+$A", 0},
      {"$-1", 0},
      {"1.5", 0},
      {"7 ", 0},
      {"12a", 0},
      {"abc", 0},
      {"- 5", 0},
      {"+-5", 0},
      {"1e3", 0},
      {"$G", 0},
      {"0x1 ", 0},
      {"\xEF\xBC\x91", 0},  // a full-width 1
      {"2147483648", 0},
      {"-2147483649", 0},
      {"$80000000", 0},
      {"0xFFFFFFFF", 0},
      {"99999999999999999999", 0},
  };
  // The quotes make empty text and stray spaces visible in a failure message.
  for (const auto& c : cases) EXPECT_EQ(StrToIntOrZero(c.text), c.expected) << '"' << c.text << '"';
}

TEST(RequestFromArguments, TakesTheFirstFourArgumentsAndNeedsAllOfThem) {
  using Args = std::vector<std::string>;
  EXPECT_FALSE(RequestFromArguments(Args{}));
  EXPECT_FALSE(RequestFromArguments(Args{"t.png", "s.png", "1"}));

  const auto four = RequestFromArguments(Args{"C:\\a b\\t.png", "s.png", "1", "-5"});
  // Stops the test here, since the lines below dereference the result.
  ASSERT_TRUE(four);
  EXPECT_EQ(four->TemplatePath, "C:\\a b\\t.png");
  EXPECT_EQ(four->ImagePath, "s.png");
  EXPECT_EQ(four->MethodNo, 1);
  EXPECT_EQ(four->ThresholdOffset, -5);

  // A number that does not parse does not refuse the request: "abc" becomes method 0, "$A" becomes
  // 10, and the fifth argument is ignored.
  const auto five = RequestFromArguments(Args{"t.png", "s.png", "abc", "$A", "extra"});
  ASSERT_TRUE(five);
  EXPECT_EQ(five->MethodNo, 0);
  EXPECT_EQ(five->ThresholdOffset, 10);

  // Only the count of arguments decides; empty ones still count as given.
  const auto empty = RequestFromArguments(Args{"", "", "", ""});
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->TemplatePath, "");
}

// The score comes first, then the outputs in their declared order. The flag is printed as it
// stands, not derived from the score: the lowest int32_t still ends in "true".
TEST(ResultLine, JoinsSixFieldsWithCommas) {
  const struct {
    int32_t score;
    MatchOutputs out;
    const char* line;
  } cases[] = {
      {20, {100, 40, 32, 24, true}, "20,100,40,32,24,true"},
      {0, {512, 300, 48, 48, true}, "0,512,300,48,48,true"},
      {-1, {0, 0, 0, 0, false}, "-1,0,0,0,0,false"},
      {-30, {5, 0, 16, 9, false}, "-30,5,0,16,9,false"},
      {-2147483647 - 1, {2147483647, 1, 2, 3, true}, "-2147483648,2147483647,1,2,3,true"},
  };
  for (const auto& c : cases) EXPECT_EQ(ResultLine(c.score, c.out), c.line);
}

}  // namespace
