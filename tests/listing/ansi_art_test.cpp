#include "listing/ansi_art.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvo::listing::ansi {
namespace {

// Classes name the colours by their SGR numbers: 31 (red) is f1, 44 (blue)
// b4, bold brightens to 8-15.
// A line's runs as "text|classes" (classes empty for the default state),
// blanks as dots: what the page would show, in one string.
std::string runs_of(std::string_view line, SgrState& state) {
  std::string shown;
  for (const ArtRun& run : split_art(line, state)) {
    shown += '[';
    shown += run.blanks > 0 ? std::string(run.blanks, '.') : std::string(run.text);
    shown += '|';
    if (!run.state.is_default()) append_classes(shown, run.state);
    shown += ']';
  }
  return shown;
}

TEST(AnsiArt, ColoursBlanksAndDroppedSequences) {
  struct Case {
    std::string line;
    std::string runs;
  };
  for (const Case& c : std::vector<Case>{
           {"plain", "[plain|]"},
           {"\x1b[1;33mgold\x1b[0m plain", "[gold|f11 b0][ plain|]"},
           {"\x1b[33mbrown \x1b[1mgold \x1b[22mbrown", "[brown |f3 b0][gold |f11 b0][brown|f3 b0]"},
           {"\x1b[94mbright blue\x1b[39m!", "[bright blue|f12 b0][!|]"},
           {"\x1b[37;44mon blue\x1b[49mon black", "[on blue|c7 b4][on black|f7 b0]"},
           {"\x1b[7mreverse\x1b[m", "[reverse|c0 b7]"},
           {"\x1b[1;32;7mreverse bright", "[reverse bright|c0 b10]"},
           {"\x1b[5;31mblink is red", "[blink is red|f1 b0]"},
           {"\x1b[38;5;200mno 256 colours", "[no 256 colours|]"},
           {"A\x1b[5CB\x1b[CC\x1b[0CD", "[A|][.....|][B|][.|][C|][.|][D|]"},
           {"\x1b[31mA\x1b[3CB", "[A|f1 b0][...|f1 b0][B|f1 b0]"},
           {"\x1b[2J\x1b[1;1Hcleared\x1b[K\x1b[s\x1b[u", "[cleared|]"},
           {"\x1b" "7saved", "[saved|]"},
           {"cut \x1b[1;3", "[cut |]"},
           {"cut at the end\x1b", "[cut at the end|]"},
           {"\x1b[99999999999C", "[" + std::string(kMaxCursorForward, '.') + "|]"},
       }) {
    SgrState state;
    EXPECT_EQ(runs_of(c.line, state), c.runs) << c.line;
  }
}

// The state carries from one line to the next until it is reset.
TEST(AnsiArt, TheStateCarriesAcrossLines) {
  SgrState state;
  EXPECT_EQ(runs_of("\x1b[1;36mtop", state), "[top|f14 b0]");
  EXPECT_EQ(runs_of("middle", state), "[middle|f14 b0]");
  EXPECT_EQ(runs_of("end\x1b[0m", state), "[end|f14 b0]");
  EXPECT_TRUE(state.is_default());
}

TEST(AnsiArt, FeedsGetTheTextWithoutSequences) {
  EXPECT_EQ(without_escapes("\x1b[1;33mGold\x1b[0m \x1b[3Cart\x1b[2J\x1b[1"), "Gold    art");
  EXPECT_EQ(without_escapes("plain"), "plain");
  EXPECT_FALSE(has_escape(without_escapes("\x1b\x1b[m\x1b")));
}

}  // namespace
}  // namespace talvo::listing::ansi
