#pragma once
#include <charconv>
#include <cstddef>
#include <cstdint>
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
