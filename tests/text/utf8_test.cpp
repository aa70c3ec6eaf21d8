#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvo::text {
namespace {

TEST(Utf8Sequence, ReadsWellFormedCharactersAndRefusesAllElse) {
  struct Case {
    std::string bytes;
    std::size_t length;
    char32_t code_point;  // of a well-formed character
  };
  const std::vector<Case> cases = {
      // Well formed, at both ends of each length; what follows is not read.
      {std::string(1, '\0'), 1, 0x00},
      {"Az", 1, U'A'},
      {"\x7F", 1, 0x7F},
      {"\xC2\x80", 2, 0x80},
      {"\xC3\xA9x", 2, 0xE9},
      {"\xDF\xBF", 2, 0x7FF},
      {"\xE0\xA0\x80", 3, 0x800},
      {"\xE2\x95\x94", 3, 0x2554},
      {"\xED\x9F\xBF", 3, 0xD7FF},
      {"\xEE\x80\x80", 3, 0xE000},
      {"\xEF\xBF\xBD", 3, 0xFFFD},
      {"\xF0\x90\x80\x80", 4, 0x10000},
      {"\xF0\x9F\x98\x80", 4, 0x1F600},
      {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
      // Nothing there.
      {"", 0, 0},
      // A continuation byte with no lead.
      {"\x80", 0, 0},
      {"\xBF\x80", 0, 0},
      // Overlong forms: the two leads that are never valid, and the short
      // code points that the three- and four-byte leads can spell.
      {"\xC0\xAF", 0, 0},
      {"\xC1\xBF", 0, 0},
      {"\xE0\x9F\xBF", 0, 0},
      {"\xF0\x8F\xBF\xBF", 0, 0},
      // Surrogates.
      {"\xED\xA0\x80", 0, 0},
      {"\xED\xBF\xBF", 0, 0},
      // Beyond U+10FFFF, and the leads that could only start such.
      {"\xF4\x90\x80\x80", 0, 0},
      {"\xF5\x80\x80\x80", 0, 0},
      {"\xFF", 0, 0},
      // Cut short: by the end of the text, or by a byte that continues nothing.
      {"\xC3", 0, 0},
      {"\xE2\x95", 0, 0},
      {"\xF0\x9F\x98", 0, 0},
      {"\xC3" "A", 0, 0},
      {"\xE2\x95" "A", 0, 0},
      {"\xF0\x9F\x98\xC3\xA9", 0, 0},
  };
  for (const Case& c : cases) {
    Utf8Sequence sequence = utf8_sequence(c.bytes);
    EXPECT_EQ(sequence.length, c.length) << testing::PrintToString(c.bytes);
    if (c.length > 0) {
      EXPECT_EQ(sequence.code_point, c.code_point) << testing::PrintToString(c.bytes);
    }
  }
}

TEST(ReplacementCharacter, IsUFFFDInUtf8) {
  Utf8Sequence sequence = utf8_sequence(kReplacementCharacter);
  EXPECT_EQ(sequence.length, kReplacementCharacter.size());
  EXPECT_EQ(sequence.code_point, 0xFFFDu);
}

}  // namespace
}  // namespace talvo::text
