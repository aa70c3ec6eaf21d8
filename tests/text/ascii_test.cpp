/*
 * Checks is_ascii() and is_printable_ascii() against one table, where control bytes and DEL pass
 * the first but not the second, and bytes from 0x80 up fail both.
 */
#include "text/ascii.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvo::text {
namespace {

TEST(AsciiChecks, EachTellsItsOwnRule) {
  struct Case {
    std::string text;
    bool ascii;
    bool printable;
  };
  // The NUL case gives its length, 4, since a string built from the literal alone would stop
  // before the NUL.
  const std::vector<Case> cases = {
      {"", true, true},
      {" TOOLS.ZIP ~ 100%", true, true},
      {"tab\there", true, false},
      {"CR LF\r\n", true, false},
      {std::string("nul\0", 4), true, false},
      {"\x1F", true, false},
      {"del\x7F", true, false},
      {"\x80", false, false},
      {"caf\xC3\xA9", false, false},
      {"T\x94tel", false, false},
      {"\xFF", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_ascii(c.text), c.ascii) << testing::PrintToString(c.text);
    EXPECT_EQ(is_printable_ascii(c.text), c.printable) << testing::PrintToString(c.text);
  }
}

}  // namespace
}  // namespace talvo::text
