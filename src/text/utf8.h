#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace talvo::text {

// U+FFFD, written wherever text has no character to show: a byte that is no
// UTF-8, a control character that must not go out raw, a gap in a code page.
inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// The character at the start of UTF-8 text.
struct Utf8Sequence {
  std::size_t length = 0;  // in bytes, 1 to 4; 0 when no well-formed character starts there
  char32_t code_point = 0;
};

// The well-formed UTF-8 character at the start of bytes. Its length is 0 when
// bytes is empty or starts with a byte that begins no well-formed character:
// a continuation byte, an overlong form, a surrogate, a code point beyond
// U+10FFFF, or a sequence cut short.
Utf8Sequence utf8_sequence(std::string_view bytes);

// Appends bytes to out with each byte that begins no well-formed character
// turned into U+FFFD.
void append_well_formed_utf8(std::string& out, std::string_view bytes);

// The bytes at the end of text that begin a character which they do not
// finish (0 to 3): the rest of it may follow in the next piece of text.
std::size_t unfinished_character(std::string_view text);

}  // namespace talvo::text
