#pragma once
#include <string_view>

#include "host/ascii_case.h"

namespace talvo::text {

// The hexadecimal digit of a nibble (0 to 15): lower case as JSON escapes and
// UUIDs write it, upper case as a percent-escape in a URL does.
inline char hex_digit(unsigned nibble) { return std::string_view("0123456789abcdef")[nibble & 0xFu]; }
inline char hex_digit_upper(unsigned nibble) { return host::ascii_upper(hex_digit(nibble)); }

}  // namespace talvo::text
