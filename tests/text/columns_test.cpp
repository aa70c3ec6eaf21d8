#include "text/columns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvo::text {
namespace {

TEST(Columns, CharacterWidthsFromTheBuiltInTable) {
  struct Case {
    char32_t code_point;
    int width;
  };
  for (const Case& c : std::vector<Case>{
           {U'A', 1},
           {U'\u00E9', 1},    // é, precomposed
           {U'\u00AD', 1},    // soft hyphen: terminals show it
           {U'\u0301', 0},    // combining acute accent
           {U'\u20DD', 0},    // combining enclosing circle (Me)
           {U'\u200B', 0},    // zero-width space
           {U'\u200D', 0},    // zero-width joiner
           {U'\u1161', 0},    // Hangul vowel that joins the syllable before it
           {U'\u1100', 2},    // Hangul initial
           {U'\u4E00', 2},    // CJK ideograph
           {U'\u9FFF', 2},    // the ideograph block's end, assigned or not
           {U'\uFF21', 2},    // fullwidth A
           {U'\uFF61', 1},    // halfwidth ideographic full stop
           {U'\U0001F600', 2},  // emoji
           {U'\U0002FFFD', 2},  // reserved for ideographs
           {U'\u2500', 1},    // box drawing
           {U'\uFFFD', 1},
       }) {
    EXPECT_EQ(char_width(c.code_point), c.width) << std::hex << static_cast<unsigned>(c.code_point);
  }
  EXPECT_EQ(width_table_version(), "14.0.0");
}

TEST(Columns, TextMeasuredAndCutBetweenWholeCharacters) {
  const std::string e_acute = "e\xCC\x81";  // e and a combining acute accent
  const std::string kanji = "\xE6\x97\xA5";  // 日
  struct Case {
    std::string text;
    std::size_t columns;
    std::size_t fit_in;  // columns asked of utf8_fitting
    std::size_t fitting;  // bytes it gives
  };
  for (const Case& c : std::vector<Case>{
           {"", 0, 3, 0},
           {"abc", 3, 2, 2},
           {kanji + kanji, 4, 3, 3},                 // the second would cross column 3
           {kanji + kanji, 4, 4, 6},
           {"ab" + e_acute + "x", 4, 3, 5},          // the accent stays with its e
           {"ab" + e_acute, 3, 2, 2},                // and goes with it to the next line
           {"a\xFF" "b", 3, 2, 2},                   // a stray byte is one column
           {"\xE6\x97", 2, 1, 1},                    // a character cut short: two bad bytes
           {"\xCC\x81" "a", 1, 0, 2},                // a mark with nothing before it takes no room
       }) {
    EXPECT_EQ(utf8_columns(c.text), c.columns) << c.text;
    EXPECT_EQ(utf8_fitting(c.text, c.fit_in), c.fitting) << c.text;
  }
}

TEST(Columns, CharactersCountedAndMultiByteStartsTold) {
  const std::string s = "a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80\xFF" "b";  // a é 日 😀 bad b
  EXPECT_EQ(utf8_characters(s, 0), 0u);
  EXPECT_EQ(utf8_characters(s, 2), 3u);
  EXPECT_EQ(utf8_characters(s, 4), 10u);
  EXPECT_EQ(utf8_characters(s, 5), 11u);
  EXPECT_EQ(utf8_characters(s, 99), s.size());

  EXPECT_TRUE(starts_multibyte_character("\xC3\xA9t\xC3\xA9.txt"));
  EXPECT_TRUE(starts_multibyte_character("\xF0\x9F\x98\x80"));
  EXPECT_FALSE(starts_multibyte_character("a"));
  EXPECT_FALSE(starts_multibyte_character("\xC0\x80"));  // overlong
  EXPECT_FALSE(starts_multibyte_character("\xED\xA0\x80"));  // a surrogate
  EXPECT_FALSE(starts_multibyte_character("\xC3"));  // cut short
  EXPECT_FALSE(starts_multibyte_character("\x81"));
}

}  // namespace
}  // namespace talvo::text
