// The text helpers on any line: none reads past its text or makes it longer,
// and each keeps the relation to its input that its callers rely on.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/ascii_case.h"
#include "text/helpers.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// Compares addresses, not characters, so a view into a copy of the text fails. An empty view
// passes wherever it points.
bool is_part_of(std::string_view part, std::string_view whole) {
  return part.empty() || (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  using namespace talvo::text;
  const std::string input(reinterpret_cast<const char*>(bytes), size);
  const std::string_view s = input;

  std::string up = talvo::host::ascii_upper(s);
  check(up.size() == s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    bool lower = s[i] >= 'a' && s[i] <= 'z';
    // Only a to z may change, 0x61 to 0x41 for instance; bytes beyond ASCII must come through as
    // they are.
    check(up[i] == (lower ? static_cast<char>(s[i] - 0x20) : s[i]));
  }

  std::string_view word = first_word(s);
  // The word must be a prefix without separators, so for " abc" only an empty word passes.
  check(s.substr(0, word.size()) == word);
  check(word.find_first_of(" ;") == std::string_view::npos);

  std::string_view rest = after_first_word(s);
  check(is_part_of(rest, s));
  check(rest.empty() || (rest.front() != ' ' && rest.front() != ';'));

  std::string_view title = quoted(s);
  check(is_part_of(title, s) && title.find('"') == std::string_view::npos);

  // Taking a word changes its argument, so this works on a copy: word still points into input.
  std::string words(s);
  std::size_t before = words.size();
  std::string taken = take_first_word(words);
  // The sum may fall short by the separators dropped: "ab cd" leaving "cd" gives 2 + 2 against 5.
  check(taken == word && words.size() + taken.size() <= before);
  std::string again(s);
  drop_first_word(again);
  check(again == words);

  (void)first_number(s);
  check(is_legal_file_char('A') && !is_legal_file_char('\0'));
  if (!s.empty()) (void)is_legal_file_char(s.front());
  return 0;
}
