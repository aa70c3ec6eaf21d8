#include "text/decimal.h"

namespace talvo::text {

void append_decimal(std::string& out, std::int64_t value, std::size_t min_digits) {
  // The magnitude in unsigned arithmetic: the lowest value has no positive twin.
  std::uint64_t magnitude = static_cast<std::uint64_t>(value);
  if (value < 0) {
    out.push_back('-');
    magnitude = 0 - magnitude;
  }
  char digits[kMaxDecimalLength];
  auto length = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, magnitude).ptr - digits);
  if (length < min_digits) out.append(min_digits - length, '0');
  out.append(digits, length);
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
