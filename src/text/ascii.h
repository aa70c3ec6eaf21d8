#pragma once
#include <string_view>

// Checks that let the common case, plain ASCII text, skip a conversion.
namespace talvo::text {

// Every byte below 0x80: text that reads the same in every code page TALVO
// takes and in UTF-8.
inline bool is_ascii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Every byte printable ASCII, 0x20 to 0x7E: ASCII with no control character.
inline bool is_printable_ascii(std::string_view text) {
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7E) return false;
  }
  return true;
}

}  // namespace talvo::text
