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

}  // namespace talvo::text
