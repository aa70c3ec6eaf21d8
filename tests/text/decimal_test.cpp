/*
 * Checks the integer writers where they are most easily got wrong: at zero, at both ends of the
 * 64-bit and 128-bit ranges, and at the edge of a fixed field. Writers into a buffer answer with
 * an end pointer or with whether the value fitted, while the others append to a string or return
 * one.
 */
#include "text/decimal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace talvo::text {
namespace {

// The lowest value has no positive counterpart in 64 bits, so its digits cannot be had by negating
// it as a signed number.
constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kHighest = std::numeric_limits<std::int64_t>::max();

TEST(Decimal, WritesAndAppendsEveryInteger) {
  struct Case {
    std::int64_t value;
    std::string digits;
  };
  const std::vector<Case> cases = {
      {0, "0"},          {7, "7"},
      {-5, "-5"},        {1234567890, "1234567890"},
      {kHighest, "9223372036854775807"},
      {kLowest, "-9223372036854775808"},
  };
  for (const Case& c : cases) {
    // The longest text, the lowest value's, is a sign and 19 digits. No terminator is relied on:
    // the returned end alone bounds the string.
    char buffer[kMaxDecimalLength];
    char* end = write_decimal(buffer, c.value);
    EXPECT_EQ(std::string(buffer, end), c.digits) << c.value;
    std::string appended = "x";
    append_decimal(appended, c.value);
    EXPECT_EQ(appended, "x" + c.digits) << c.value;
  }
}

// The minimum counts digits and not the sign, so -5 at 4 is five characters long. It never
// shortens a number: 12345 at 4 keeps all its digits. The lowest value has 19 digits, so 25 puts
// six zeros before them.
TEST(Decimal, LeadingZerosGoAfterTheSign) {
  struct Case {
    std::int64_t value;
    std::size_t min_digits;
    std::string digits;
  };
  const std::vector<Case> cases = {
      {7, 2, "07"},      {0, 4, "0000"},   {44, 4, "0044"},
      {12345, 4, "12345"}, {-5, 4, "-0005"}, {-12345, 4, "-12345"},
      {kLowest, 25, "-0000009223372036854775808"},
  };
  for (const Case& c : cases) {
    std::string out;
    append_decimal(out, c.value, c.min_digits);
    EXPECT_EQ(out, c.digits) << c.value << " in " << c.min_digits;
  }
}

// Right-aligned in a field: every count of digits that fits, odd and even,
// and the values that do not fit (too many digits, below zero), which leave
// the field as it was.
TEST(Decimal, RightAlignedInAFieldOrNotAtAll) {
  struct Case {
    std::int64_t value;
    std::size_t width;
    const char* field;  // null: it does not fit
  };
  const std::vector<Case> cases = {
      {0, 9, "        0"},         {7, 9, "        7"},         {10, 9, "       10"},
      {99, 9, "       99"},        {100, 9, "      100"},       {12345, 9, "    12345"},
      {123456, 9, "   123456"},    {999999999, 9, "999999999"}, {1000000000, 9, nullptr},
      {-1, 9, nullptr},            {5, 1, "5"},                 {10, 1, nullptr},
      {42, 2, "42"},               {100, 2, nullptr},           {kHighest, 19, "9223372036854775807"},
      {kHighest, 18, nullptr},     {kLowest, 19, nullptr},
  };
  for (const Case& c : cases) {
    // Filled with '#', the field shows both that the leading blanks were really written and that a
    // refused value left every byte alone.
    std::string field(c.width, '#');
    const bool fits = write_right_aligned(field.data(), c.value, c.width);
    EXPECT_EQ(fits, c.field != nullptr) << c.value << " in " << c.width;
    EXPECT_EQ(field, c.field ? std::string(c.field) : std::string(c.width, '#')) << c.value << " in " << c.width;
  }
}

TEST(Decimal, TotalsKeepEveryDigitPast64Bits) {
  // Every bit but the sign is set, which is 2^127 - 1. The lowest total is then reached as
  // -highest - 1, without ever forming +2^127, which does not fit.
  const ByteTotal highest = ~(ByteTotal{1} << 127);
  struct Case {
    ByteTotal value;
    std::string digits;
  };
  const std::vector<Case> cases = {
      {0, "0"},
      {kHighest, "9223372036854775807"},
      {ByteTotal{kHighest} * 2, "18446744073709551614"},
      {highest, "170141183460469231731687303715884105727"},
      {-highest - 1, "-170141183460469231731687303715884105728"},
  };
  for (const Case& c : cases) {
    std::string out = "x";
    append_total(out, c.value);
    EXPECT_EQ(out, "x" + c.digits);
    EXPECT_EQ(total_text(c.value), c.digits);
  }
}

}  // namespace
}  // namespace talvo::text
