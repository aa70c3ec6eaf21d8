/*
 * Cuts words, numbers and quoted text out of a line by scanning from its front. The word functions
 * share first_word_end, so they agree on where a word stops. Those returning a string_view point
 * into the caller's text and live no longer than it does; take_first_word and drop_first_word
 * change the string itself.
 */
#include "text/helpers.h"

#include "host/decimal_digits.h"
#include "text/columns.h"

namespace talvo::text {

namespace {
bool ends_word(char c) { return c == ' ' || c == ';'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::size_t first_word_end(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && !ends_word(s[i])) ++i;
  return i;
}
}  // namespace

std::string_view on_off(bool flag) { return flag ? "On" : "Off"; }

std::string_view first_word(std::string_view s) { return s.substr(0, first_word_end(s)); }

std::string_view after_first_word(std::string_view s) {
  std::size_t i = first_word_end(s);
  if (i == s.size() || s[i] == ';') return {};
  while (i < s.size() && s[i] == ' ') ++i;
  if (i == s.size() || s[i] == ';') return {};
  return s.substr(i);
}

void drop_first_word(std::string& s) { take_first_word(s); }

// A ';' is not removed: "a  b" leaves "b", but "a;b" leaves ";b", from which a further call takes
// an empty word and removes nothing.
std::string take_first_word(std::string& s) {
  std::size_t word = first_word_end(s);
  std::size_t i = word;
  while (i < s.size() && s[i] == ' ') ++i;
  std::string removed = s.substr(0, word);
  s.erase(0, i);
  return removed;
}

std::int16_t first_number(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && !is_digit(s[i])) ++i;
  const host::DecimalDigits run = host::read_decimal(s.substr(i), 2147483647u);
  if (run.over) return 0;  // a run that long is no number
  // Only the low 16 bits are kept, read as signed: 40000 gives -25536 and 65536 gives 0.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(run.value & 0xFFFFu));
}

std::string_view quoted(std::string_view s) {
  std::size_t open = s.find('"');
  if (open == std::string_view::npos) return {};
  std::string_view rest = s.substr(open + 1);
  std::size_t close = rest.find('"');
  return close == std::string_view::npos ? rest : rest.substr(0, close);
}

bool may_begin_name(std::string_view line, bool utf8) {
  return is_legal_file_char(line.front()) || (utf8 && starts_multibyte_character(line));
}

}  // namespace talvo::text
