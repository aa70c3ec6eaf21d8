#pragma once
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// Integers in decimal, without a formatting engine: sizes and dates are
// written for every file.
namespace talvo::text {

// Room for any 64-bit integer in decimal, its sign included.
inline constexpr std::size_t kMaxDecimalLength = 20;

// Writes value in decimal ('-' before a negative one) at out, which has room
// for kMaxDecimalLength characters; returns the end of what it wrote.
inline char* write_decimal(char* out, std::int64_t value) {
  return std::to_chars(out, out + kMaxDecimalLength, value).ptr;
}

// "00" to "99", two characters a number: dates and sizes are written for
// every file, two digits a step.
inline constexpr struct DigitPairs {
  char pairs[200];
} kDigitPairs = [] {
  DigitPairs table{};
  for (int i = 0; i < 100; ++i) {
    table.pairs[2 * i] = static_cast<char>('0' + i / 10);
    table.pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return table;
}();

// Writes value right-aligned in the width columns at out, blanks before it,
// when it is 0 or more and has at most width digits (width 1 to 19); false,
// with nothing written, otherwise. Every size in the listing is so.
inline bool write_right_aligned(char* out, std::int64_t value, std::size_t width) {
  // 10 to the power of 0 to 18.
  constexpr std::uint64_t kPowers[] = {
      1ULL,           10ULL,           100ULL,           1000ULL,           10000ULL,
      100000ULL,      1000000ULL,      10000000ULL,      100000000ULL,      1000000000ULL,
      10000000000ULL, 100000000000ULL, 1000000000000ULL, 10000000000000ULL, 100000000000000ULL,
      1000000000000000ULL, 10000000000000000ULL, 100000000000000000ULL, 1000000000000000000ULL};
  if (value < 0 || width == 0 || width > 19) return false;
  auto v = static_cast<std::uint64_t>(value);
  if (width < 19 && v >= kPowers[width]) return false;
  // Blanks first, in one go where width is known where this is inlined.
  std::memset(out, ' ', width);
  char* at = out + width;
  while (v >= 100) {
    const auto pair = static_cast<std::size_t>(v % 100) * 2;
    v /= 100;
    at -= 2;
    at[0] = kDigitPairs.pairs[pair];
    at[1] = kDigitPairs.pairs[pair + 1];
  }
  if (v >= 10) {
    at -= 2;
    at[0] = kDigitPairs.pairs[2 * v];
    at[1] = kDigitPairs.pairs[2 * v + 1];
  } else {
    *--at = static_cast<char>('0' + v);
  }
  return true;
}

// Writes value in decimal with at least min_digits digits (zeros in front,
// after the '-' of a negative value) at out, which has room for
// kMaxDecimalLength characters and for min_digits + 1; returns the end.
char* write_decimal(char* out, std::int64_t value, std::size_t min_digits);

// Appends value in decimal with at least min_digits digits: zeros in front,
// after the '-' of a negative value.
void append_decimal(std::string& out, std::int64_t value, std::size_t min_digits = 1);

// A sum of file sizes. One file's size fits 64 bits, but the sum of a few
// sparse files of exabytes does not, and a total must never wrap.
__extension__ typedef __int128 ByteTotal;

// Appends a total in decimal, every digit of it.
void append_total(std::string& out, ByteTotal value);
std::string total_text(ByteTotal value);

}  // namespace talvo::text
