/*
 * Writes signed integers as decimal text, each time taking the sign off first and working on the
 * unsigned magnitude. The padded write_decimal serves append_decimal, which only gives it room and
 * appends the result whole; append_total peels the digits off a 128-bit value itself, from the
 * last to the first.
 */
#include "text/decimal.h"

#include <cstring>

namespace talvo::text {

char* write_decimal(char* out, std::int64_t value, std::size_t min_digits) {
  // The magnitude in unsigned arithmetic: the lowest value has no positive twin.
  std::uint64_t magnitude = static_cast<std::uint64_t>(value);
  if (value < 0) {
    *out++ = '-';
    magnitude = 0 - magnitude;
  }
  char digits[kMaxDecimalLength];
  auto length = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, magnitude).ptr - digits);
  // The sign does not count towards min_digits: -5 with min_digits 4 has length 1, gets three
  // zeros and comes out as "-0005".
  for (std::size_t zeros = length; zeros < min_digits; ++zeros) *out++ = '0';
  std::memcpy(out, digits, length);
  return out + length;
}

// Sizes and dates go out for every file: one append each, not one a part.
void append_decimal(std::string& out, std::int64_t value, std::size_t min_digits) {
  // At 19 digits a '-' still fits the 20 characters; at 20 it would not, hence the strict
  // comparison.
  if (min_digits < kMaxDecimalLength) {
    char digits[kMaxDecimalLength];
    out.append(digits, write_decimal(digits, value, min_digits));
    return;
  }
  std::string wide(min_digits + 1, '\0');
  wide.resize(static_cast<std::size_t>(write_decimal(wide.data(), value, min_digits) - wide.data()));
  out.append(wide);
}

void append_total(std::string& out, ByteTotal value) {
  __extension__ typedef unsigned __int128 Magnitude;
  Magnitude magnitude = static_cast<Magnitude>(value);
  if (value < 0) {
    out.push_back('-');
    magnitude = 0 - magnitude;
  }
  // 2^128 has 39 digits.
  char digits[40];
  char* at = digits + sizeof digits;
  // The body runs once even for 0, which so gives "0" rather than nothing.
  do {
    *--at = static_cast<char>('0' + static_cast<int>(magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  out.append(at, static_cast<std::size_t>(digits + sizeof digits - at));
}

std::string total_text(ByteTotal value) {
  std::string out;
  append_total(out, value);
  return out;
}

}  // namespace talvo::text
