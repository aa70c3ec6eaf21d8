#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace talvo::host {

// What a byte that is no decimal digit does to a number being read.
enum class OtherByte { ends_number, is_skipped };

struct DecimalDigits {
  std::uint64_t value = 0;  // held at most once the digits go past it
  std::size_t length = 0;   // how many bytes were read, digits and others
  bool over = false;        // the digits went past most
};

// The number that the decimal digits at the front of s spell, never past
// most. Each caller keeps its own rule for signs, empty text and overflow.
inline DecimalDigits read_decimal(std::string_view s, std::uint64_t most, OtherByte other = OtherByte::ends_number) {
  DecimalDigits read;
  for (; read.length < s.size(); ++read.length) {
    const char c = s[read.length];
    if (c < '0' || c > '9') {
      if (other == OtherByte::ends_number) break;
      continue;
    }
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (read.over || read.value > (most - digit) / 10) {
      read.value = most;
      read.over = true;
    } else {
      read.value = read.value * 10 + digit;
    }
  }
  return read;
}

}  // namespace talvo::host
