#include "host/decimal_digits.h"

#include <gtest/gtest.h>

#include <string_view>

namespace talvo::host {
namespace {

TEST(DecimalDigits, ReadsUpToTheRuleOfItsCaller) {
  struct Case {
    std::string_view text;
    std::uint64_t most;
    OtherByte other;
    DecimalDigits read;
  };
  const Case cases[] = {
      {"", 100, OtherByte::ends_number, {0, 0, false}},
      {"042x7", 1000, OtherByte::ends_number, {42, 3, false}},
      {"x1", 1000, OtherByte::ends_number, {0, 0, false}},
      // Others skipped: the digits run on past them.
      {"1:2;3", 1000, OtherByte::is_skipped, {123, 5, false}},
      // At most: held there, every digit still read.
      {"100000", 100000, OtherByte::ends_number, {100000, 6, false}},
      {"100001", 100000, OtherByte::ends_number, {100000, 6, true}},
      {"9999999 5", 100000, OtherByte::is_skipped, {100000, 9, true}},
      // No wrap at the top of 64 bits.
      {"99999999999999999999999", UINT64_MAX, OtherByte::ends_number, {UINT64_MAX, 23, true}},
  };
  for (const Case& c : cases) {
    const DecimalDigits read = read_decimal(c.text, c.most, c.other);
    EXPECT_EQ(read.value, c.read.value) << c.text;
    EXPECT_EQ(read.length, c.read.length) << c.text;
    EXPECT_EQ(read.over, c.read.over) << c.text;
  }
}

}  // namespace
}  // namespace talvo::host
