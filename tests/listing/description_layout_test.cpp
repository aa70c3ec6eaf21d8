#include "listing/description_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/memory_file_system.h"
#include "support/string_output.h"

namespace talvo::listing {
namespace {

using testing::MemoryConsole;
using testing::MemoryFileSystem;
using testing::StringOutput;

using Style = DescriptionStyle;
constexpr Style kLong = Style::long_line;
constexpr Style kHyphenated = Style::hyphenated;
constexpr Style kTruncated = Style::truncated;
constexpr Style kWrapped = Style::wrapped;

struct Layout {
  std::int16_t width = 80;
  std::int16_t namesize = 12;
  bool utf8 = false;
};

std::string layout(Style style, const std::string& description, Layout l = {}) {
  Settings state;
  state.utf8_text = l.utf8;
  state.desc = style;
  state.width = l.width;
  state.namesize = l.namesize;
  StringOutput out;
  lay_out_description(state, out, description, l.utf8);
  return out.text;
}

const std::string I(32, ' ');  // the continuation indent with the defaults

std::string letters(std::size_t n, char first = 'a') {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>(first + i % 26);
  return s;
}

TEST(Displaydesc, WrappedWorkedExample) {
  EXPECT_EQ(layout(kWrapped, "Disk tools: copy, compare and verify floppy disks in a single pass with a log"),
            "Disk tools: copy, compare and verify floppy \r\n" + I + "disks in a single pass with a log\r\n");
}

TEST(Displaydesc, StylesWithDefaultRoom) {
  const std::string d70 = letters(70);
  const std::string d48 = letters(48);
  const std::string d49 = letters(49);
  const std::string long_word = letters(60, 'A');
  struct Case {
    std::string name;
    Style style;
    std::string in;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"empty long", kLong, "", "\r\n"},
      {"empty hyphenated", kHyphenated, "", "\r\n"},
      {"empty truncated", kTruncated, "", "\r\n"},
      {"empty wrapped", kWrapped, "", "\r\n"},
      {"48 fits hyphenated", kHyphenated, d48, d48 + "\r\n"},
      {"48 fits wrapped", kWrapped, d48, d48 + "\r\n"},
      {"49 hyphenated", kHyphenated, d49, d49.substr(0, 47) + "-\r\n" + I + d49.substr(47) + "\r\n"},
      {"49 wrapped without separator", kWrapped, d49, d49.substr(0, 10) + "\r\n" + I + d49.substr(10) + "\r\n"},
      {"70 hyphenated", kHyphenated, d70, d70.substr(0, 47) + "-\r\n" + I + d70.substr(47) + "\r\n"},
      {"hyphen added next to a blank", kHyphenated, std::string(46, 'x') + " " + letters(10),
       std::string(46, 'x') + " -\r\n" + I + letters(10) + "\r\n"},
      {"70 truncated", kTruncated, d70, d70.substr(0, 48) + "\r\n"},
      {"120 long", kLong, letters(120), letters(120) + "\r\n"},
      {"short word then long word", kWrapped, "abcdef " + long_word,
       "abcdef " + long_word.substr(0, 3) + "\r\n" + I + long_word.substr(3, 10) + "\r\n" + I + long_word.substr(13) +
           "\r\n"},
      {"trailing blanks after 47 letters", kWrapped, letters(47) + "     ", letters(47) + " \r\n" + I + "\r\n"},
      {"trailing blanks kept when it fits", kWrapped, "short   ", "short   \r\n"},
      {"separator at 10 does not count", kWrapped, "abcdefghi-" + letters(50, 'A'),
       "abcdefghi-\r\n" + I + letters(50, 'A').substr(0, 10) + "\r\n" + I + letters(50, 'A').substr(10) + "\r\n"},
      {"breaks after ampersand and colon", kWrapped, std::string(20, 'a') + "&" + std::string(20, 'b') + ":" + letters(20),
       std::string(20, 'a') + "&" + std::string(20, 'b') + ":\r\n" + I + letters(20) + "\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(layout(c.style, c.in), c.out) << c.name;
}

TEST(Displaydesc, IndentIsCutAt80Blanks) {
  // namesize 62, width 100: room 18, continuation lines start with 80 blanks.
  std::string out = layout(kHyphenated, letters(30), {100, 62});
  EXPECT_EQ(out, letters(30).substr(0, 17) + "-\r\n" + std::string(80, ' ') + letters(30).substr(17) + "\r\n");
}

TEST(Displaydesc, ShortRoomAlwaysEndsWithOneLineEnd) {
  // Room = width - namesize - 20; long names on a narrow line leave little or none.
  const std::string d = "some words to lay out in very little room";
  for (std::int16_t namesize : {34, 44, 45, 46, 54, 65}) {
    for (Style style : {kLong, kHyphenated, kTruncated, kWrapped}) {
      std::string out = layout(style, d, {80, namesize});
      ASSERT_GE(out.size(), 2u);
      EXPECT_EQ(out.substr(out.size() - 2), "\r\n") << namesize << " " << static_cast<int>(style);
      // No text is lost but by truncation, and no line is left half-written.
      std::string text;
      for (char ch : out) {
        if (ch != '\r' && ch != '\n') text += ch;
      }
      if (style != kTruncated) {
        std::string squeezed;
        for (char ch : text) {
          if (ch != ' ' && ch != '-') squeezed += ch;
        }
        std::string expected;
        for (char ch : d) {
          if (ch != ' ') expected += ch;
        }
        EXPECT_EQ(squeezed, expected) << namesize << " " << static_cast<int>(style);
      }
    }
  }
  // Room 10 wraps after exactly 10 characters; room 0 and below writes it whole.
  EXPECT_EQ(layout(kWrapped, letters(25), {80, 50}),
            letters(25).substr(0, 10) + "\r\n" + std::string(70, ' ') + letters(25).substr(10, 10) + "\r\n" +
                std::string(70, ' ') + letters(25).substr(20) + "\r\n");
  EXPECT_EQ(layout(kWrapped, d, {80, 60}), d + "\r\n");
  EXPECT_EQ(layout(kHyphenated, d, {80, 59}), d + "\r\n");
  EXPECT_EQ(layout(kTruncated, d, {80, 65}), "\r\n");
}

// UTF-8 text is laid out in columns on the screen: a wide character that
// would cross the room's last column goes to the next line, and a combining
// mark stays with the character before it.
TEST(Displaydesc, Utf8CountsColumnsAndCutsBetweenWholeCharacters) {
  const std::string kanji = "\xE6\x97\xA5";       // 日, two columns
  const std::string e_acute = "e\xCC\x81";         // e and a combining acute accent, one column
  auto times = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  const std::string a47(47, 'a');
  const std::string a46(46, 'a');
  struct Case {
    Style style;
    std::string description;
    std::string expected;
  };
  for (const Case& c : std::vector<Case>{
           // 48 columns in 16 characters of 3 bytes: one line.
           {kWrapped, times(kanji, 24), times(kanji, 24) + "\r\n"},
           {kHyphenated, times(kanji, 24), times(kanji, 24) + "\r\n"},
           // The break after the blank at column 41; the fourth ideograph
           // after it would end at column 49.
           {kWrapped, times(kanji, 20) + " " + times(kanji, 5),
            times(kanji, 20) + " \r\n" + I + times(kanji, 5) + "\r\n"},
           // No separator past the floor: the cut comes at the last whole
           // character within 10 columns, and the ideograph that crosses it moves on.
           {kWrapped, std::string(9, 'a') + times(kanji, 30),
            std::string(9, 'a') + "\r\n" + I + times(kanji, 5) + "\r\n" + I + times(kanji, 5) + "\r\n" + I +
                times(kanji, 20) + "\r\n"},
           // The accent at column 48 stays on the first line.
           {kWrapped, std::string(30, 'a') + " " + std::string(16, 'b') + e_acute + " tail",
            std::string(30, 'a') + " \r\n" + I + std::string(16, 'b') + e_acute + " tail\r\n"},
           {kHyphenated, a46 + kanji + "b", a46 + "-\r\n" + I + kanji + "b\r\n"},
           {kHyphenated, a46 + e_acute + "bc", a46 + e_acute + "-\r\n" + I + "bc\r\n"},
           {kTruncated, a47 + kanji, a47 + "\r\n"},
           {kTruncated, a47 + e_acute + "x", a47 + e_acute + "\r\n"},
           // A byte that is no UTF-8 takes one column, as its U+FFFD will.
           {kTruncated, a47 + "\xFF" "b", a47 + "\xFF\r\n"},
       }) {
    EXPECT_EQ(layout(c.style, c.description, {.utf8 = true}), c.expected) << static_cast<int>(c.style) << " " << c.description;
  }
  // A room of one column still moves a wide character on, one per line.
  EXPECT_EQ(layout(kWrapped, times(kanji, 2), {80, 59, true}),
            kanji + "\r\n" + std::string(79, ' ') + kanji + "\r\n");
}

}  // namespace
}  // namespace talvo::listing
