/*
 * Pins down how a line is split into a first word, what follows it, a quoted text and a number,
 * with empty input giving an empty or zero result. A blank or a semicolon ends the first word, but
 * the functions differ in what they do with a semicolon that comes next. Some return their result
 * and leave the input alone, while others shorten the string they are given, so those tests work
 * on a copy of the row.
 */
#include "text/helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvo::text {
namespace {

struct Case {
  std::string in;
  std::string out;
};

// Both are 255 characters long, the length at which LineReader cuts a line: one is a single word
// without an end, the other a word with nothing but blanks behind it.
const std::string k255(255, 'x');
const std::string kLetterThenBlanks = std::string(1, 'W').append(254, ' ');

TEST(Strip, TakesFirstWordUpToBlankOrSemicolon) {
  for (const Case& c : std::vector<Case>{
           {"FILES.BBS Utilities", "FILES.BBS"}, {"a;b", "a"}, {" a", ""}, {";a", ""}, {k255, k255}, {"", ""}}) {
    EXPECT_EQ(first_word(c.in), c.out) << "'" << c.in << "'";
  }
}

// The rest begins at the first character after the word that is no blank, and is empty if that is
// a semicolon, as in "W   ;80". A semicolon further on is kept, and so are trailing blanks. A
// leading blank means an empty first word, so " W 80" loses just that blank.
TEST(Secondparam, TakesRestAfterFirstWordAndBlanks) {
  for (const Case& c : std::vector<Case>{{"E report.txt ; old one", "report.txt ; old one"},
                                         {"W", ""},
                                         {"W;80", ""},
                                         {"W   ;80", ""},
                                         {"W   ", ""},
                                         {" W 80", "W 80"},
                                         {kLetterThenBlanks, ""},
                                         {"D  Wrapped  ", "Wrapped  "},
                                         {"", ""}}) {
    EXPECT_EQ(after_first_word(c.in), c.out) << "'" << c.in << "'";
  }
}

// Here a semicolon right after the word stays, unlike in after_first_word: "B;x" leaves ";x".
TEST(Firststrip, RemovesFirstWordAndBlanksInPlace) {
  for (const Case& c : std::vector<Case>{
           {"B  area.dat AB", "area.dat AB"}, {"B;x", ";x"}, {"  B x", "B x"}, {"B", ""}, {"", ""}}) {
    std::string s = c.in;
    drop_first_word(s);
    EXPECT_EQ(s, c.out) << "'" << c.in << "'";
  }
}

TEST(Nextparam, GivesFirstWordAndRemovesIt) {
  struct NextCase {
    std::string in;
    std::string word;
    std::string left;
  };
  for (const NextCase& c : std::vector<NextCase>{{"area.dat  AB *", "area.dat", "AB *"},
                                                 {";x", "", ";x"},
                                                 {"  x", "", "x"},
                                                 {"last", "last", ""}}) {
    std::string s = c.in;
    EXPECT_EQ(take_first_word(s), c.word) << "'" << c.in << "'";
    EXPECT_EQ(s, c.left) << "'" << c.in << "'";
  }
  // A semicolon in front is never consumed, so a second call changes nothing either. A loop that
  // takes words until the string is empty would not end on such input.
  std::string stuck = ";x";
  take_first_word(stuck);
  EXPECT_EQ(take_first_word(stuck), "");
  EXPECT_EQ(stuck, ";x");
}

// A number that fits in 32 signed bits keeps its low 16 bits: 65616 - 65536 is 80, 40000 - 65536
// is -25536, and 2147483647 ends in sixteen ones, which is -1. A larger one gives 0 and is not
// wrapped. A minus is no digit, so "W -72" gives 72.
TEST(Nextval, FirstRunOfDigitsIn16Bits) {
  struct ValCase {
    std::string in;
    std::int16_t value;
  };
  for (const ValCase& c : std::vector<ValCase>{{"W 80", 80},
                                               {"W80x", 80},
                                               {"W -72", 72},
                                               {"x12y34", 12},
                                               {"0080", 80},
                                               {"W", 0},
                                               {"W 0", 0},
                                               {"99999999999", 0},
                                               {"2147483648", 0},
                                               {"2147483647", -1},
                                               {"65616", 80},
                                               {"40000", -25536},
                                               {"", 0}}) {
    EXPECT_EQ(first_number(c.in), c.value) << "'" << c.in << "'";
  }
}

// Without a second quote the text runs to the end of the line, so a quote that is the last
// character gives nothing.
TEST(Quoted, TakesTextBetweenFirstTwoQuotes) {
  for (const Case& c : std::vector<Case>{{"FILES.BBS \"Title\" more", "Title"},
                                         {"x \"Title y", "Title y"},
                                         {"a \"\" b", ""},
                                         {"\"one\" \"two\"", "one"},
                                         {"abc\"", ""},
                                         {"no quote", ""},
                                         {"\" a ; b \"", " a ; b "}}) {
    EXPECT_EQ(text::quoted(c.in), c.out) << "'" << c.in << "'";
  }
}

TEST(Booltext, OnOrOff) {
  EXPECT_EQ(on_off(true), "On");
  EXPECT_EQ(on_off(false), "Off");
}

TEST(Legalfilechars, FirstCharacterTest) {
  for (char c : std::string("AZaz09_^$~!#%&-()@`{}'")) EXPECT_TRUE(is_legal_file_char(c)) << c;
  // The last two bytes are negative where char is signed, so a lookup indexed by the plain char
  // would miss its table.
  for (char c : std::string(" .\\:;/\"|*+\x80\xff")) EXPECT_FALSE(is_legal_file_char(c)) << c;
  EXPECT_FALSE(is_legal_file_char('\0'));
}

}  // namespace
}  // namespace talvo::text
