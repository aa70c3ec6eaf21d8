/*
 * Checks that case conversion and caseless comparison touch A to Z only, leaving the bytes beyond
 * ASCII and the neighbours of the letters alone.
 */
#include "host/ascii_case.h"

#include <gtest/gtest.h>

namespace talvo::host {
namespace {

TEST(AsciiCase, OnlyAsciiLettersChange) {
  EXPECT_EQ(ascii_upper("files.bbs"), "FILES.BBS");
  EXPECT_EQ(ascii_upper("\x81\x82z{`"), "\x81\x82Z{`");
  EXPECT_EQ(ascii_lower('Q'), 'q');
  EXPECT_EQ(ascii_lower('@'), '@');
  EXPECT_EQ(ascii_lower('['), '[');
}

TEST(AsciiCase, EqualFoldedFoldsOnlyAsciiLetters) {
  EXPECT_TRUE(equal_folded("Files.BBS", "FILES.bbs"));
  // In code page 437 these are the small and the capital u umlaut, yet they stay different.
  EXPECT_FALSE(equal_folded("\x81", "\x9a"));
  EXPECT_FALSE(equal_folded("[", "{"));
  EXPECT_FALSE(equal_folded("ab", "abc"));
}

}  // namespace
}  // namespace talvo::host
