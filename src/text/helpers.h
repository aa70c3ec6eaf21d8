#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Small text functions that cut configuration and FILES.BBS lines into words,
// numbers and quoted titles. A word ends at a blank (0x20 alone), a ';' or the
// end of the text. None of them reads past the text or makes it longer.
namespace talvo::text {

// Longest text the system keeps in one value; longer lines are cut to it.
inline constexpr std::size_t kMaxText = 255;

// "On" or "Off".
std::string_view on_off(bool flag);
// The first word.
std::string_view first_word(std::string_view s);
// The rest after the first word and the blanks behind it; empty when the word
// ends at ';' or the end, or when only blanks and then ';' or the end follow.
std::string_view after_first_word(std::string_view s);
// Removes the first word and the blanks behind it, in place.
void drop_first_word(std::string& s);
// Like drop_first_word, giving back the word it removed.
std::string take_first_word(std::string& s);
// The first run of digits as a number, in 16 bits; 0 when there is none or
// when it exceeds the 32-bit signed range.
std::int16_t first_number(std::string_view s);
// The text between the first two double quotes, all after a single one, or
// empty without one.
std::string_view quoted(std::string_view s);

}  // namespace talvo::text

namespace talvo::text {

// The characters that may begin an area line of the configuration file or a
// file entry of a FILES.BBS, tested after a to z are upper-cased.
inline constexpr std::string_view legal_file_chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_^$~!#%&-()@`{}'";

namespace detail {
// legal_file_chars by byte, either letter case: every line of a list is tested.
constexpr auto kLegalFileChar = [] {
  struct Table {
    bool legal[256] = {};
  } table;
  for (char c : legal_file_chars) {
    table.legal[static_cast<unsigned char>(c)] = true;
    if (c >= 'A' && c <= 'Z') table.legal[static_cast<unsigned char>(c + 0x20)] = true;
  }
  return table;
}();
}  // namespace detail

inline bool is_legal_file_char(char c) { return detail::kLegalFileChar.legal[static_cast<unsigned char>(c)]; }

// True when line (not empty) may be a file entry or an area line by its
// start: a legal file character, or, in UTF-8 text, any character of two
// bytes or more, as names written today begin with letters beyond ASCII.
bool may_begin_name(std::string_view line, bool utf8);

}  // namespace talvo::text
