// ANSI art in the lists, the configuration's literal lines and an included
// file, through the built talvo binary: the listing copies its bytes, the
// page shows its colours, the feeds hold its text without a sequence.
#include <gtest/gtest.h>

#include <string>

#include "support/e2e.h"

namespace talvo::testing {
namespace {

// The search resumes one character after each match, so overlapping matches count too.
std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(AnsiArt, ColoursOnThePageBytesInTheListingNoSequenceInTheFeeds) {
  TempDir dir;
  // The box is drawn in code page 437 bytes. ESC[2C moves the cursor two cells, which the page
  // must turn into two blanks, and ESC[36m changes the colour while bold stays on.
  dir.write("HEADER.ANS", crlf("\x1b[1;33m\xC9\xCD\xCD\xBB\x1b[2C\x1b[36mArt BBS\n\xC8\xCD\xCD\xBC\x1b[0m\n"));
  dir.write("A/FILES.BBS", crlf("ART.ZIP  \x1b[1;31mRed\x1b[0m and \x1b[44;37mon blue\x1b[0m\n"
                                "         | \x1b[32mgreen\x1b[5C lines\n"
                                "PLAIN.ZIP Plain words\n"));
  dir.make_file("A/ART.ZIP", 10, "2026-12-01 00:00");
  dir.make_file("A/PLAIN.ZIP", 20, "2026-12-03 09:30");
  dir.write("cfg", crlf("OUT.TXT\n/I HEADER.ANS\n/\"\x1b[1;35mWelcome\x1b[0m\nA/FILES.BBS \"Art\"\n"));
  // This run without page or feeds gives the listing that the second run must reproduce byte for
  // byte.
  ASSERT_EQ(run_talvo({"cfg"}, dir.path()).exit_code, 0);
  const std::string listing = dir.read("OUT.TXT");
  // Both files are dated December 2026, after the --since date, so both count as new for the
  // feeds.
  RunResult r = run_talvo({"--html", "page.html", "--json", "feed.json", "--atom", "new.atom", "--since",
                           "2026-11-01", "cfg"},
                          dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;

  // The listing is as it was: the art's bytes copied.
  EXPECT_EQ(dir.read("OUT.TXT"), listing);
  EXPECT_NE(listing.find("\x1b[1;35mWelcome\x1b[0m\r\n"), std::string::npos);

  const std::string page = dir.read("page.html");
  EXPECT_EQ(page.find('\x1b'), std::string::npos);
  // A leftover "[1;" would mean that just the escape byte was dropped; U+FFFD below would mean a
  // byte that was not decoded.
  EXPECT_EQ(page.find("[1;"), std::string::npos);
  EXPECT_EQ(page.find("\xEF\xBF\xBD"), std::string::npos);
  // Bold adds 8 to the colour number: 33 gives 3 + 8 = 11, 36 gives 14 and 35 gives 13. The second
  // art line is still 14, since a colour lasts across the line break until a reset. The included
  // file and the literal line share one block.
  EXPECT_NE(page.find("<pre class=\"note art\">\n<span class=\"f11 b0\">\xE2\x95\x94\xE2\x95\x90\xE2\x95\x90\xE2\x95\x97"
                      "  </span><span class=\"f14 b0\">Art BBS</span>\n"
                      "<span class=\"f14 b0\">\xE2\x95\x9A\xE2\x95\x90\xE2\x95\x90\xE2\x95\x9D</span>\n"
                      "<span class=\"f13 b0\">Welcome</span>\n</pre>"),
            std::string::npos)
      << page;
  // ESC[5C plus the blank before "lines" makes six blanks. Blue without bold stays at 7 on 4.
  EXPECT_NE(page.find("<td class=\"desc art\"><span class=\"f9 b0\">Red</span> and <span class=\"c7 b4\">on blue"
                      "</span><br><span class=\"f2 b0\">green      lines</span></td>"),
            std::string::npos)
      << page;
  // A description without sequences must not get the art class.
  EXPECT_NE(page.find("<td class=\"desc\">Plain words</td>"), std::string::npos);
  EXPECT_EQ(count(page, " style="), 0u);

  for (const char* feed : {"feed.json", "new.atom"}) {
    const std::string text = dir.read(feed);
    EXPECT_EQ(text.find('\x1b'), std::string::npos) << feed;
    EXPECT_EQ(text.find("\\u001b"), std::string::npos) << feed;
    EXPECT_EQ(text.find("[0m"), std::string::npos) << feed;
    EXPECT_NE(text.find("Red and on blue"), std::string::npos) << feed;
    EXPECT_NE(text.find("green      lines"), std::string::npos) << feed;
  }
  EXPECT_NE(dir.read("feed.json").find("\"text\": \"Welcome\""), std::string::npos);
}

}  // namespace
}  // namespace talvo::testing
