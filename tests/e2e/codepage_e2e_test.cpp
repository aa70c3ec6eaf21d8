// --codepage with --utf8 on a Cyrillic (CP866) area: the same layout as the
// code page's own bytes, each byte one character in UTF-8.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/e2e.h"

namespace talvo::testing {
namespace {

// "Программы для DOS" and "Архиватор RAR 2.50, русская версия, с подробной
// справкой" in CP866.
const std::string kTitle866 = "\x8F\xE0\xAE\xA3\xE0\xA0\xAC\xAC\xEB \xA4\xAB\xEF DOS";
const std::string kDescription866 =
    "\x80\xE0\xE5\xA8\xA2\xA0\xE2\xAE\xE0 RAR 2.50, \xE0\xE3\xE1\xE1\xAA\xA0\xEF \xA2\xA5\xE0\xE1\xA8\xEF, "
    "\xE1 \xAF\xAE\xA4\xE0\xAE\xA1\xAD\xAE\xA9 \xE1\xAF\xE0\xA0\xA2\xAA\xAE\xA9";

void make_tree(const TempDir& dir) {
  dir.write("talvo.cfg", crlf("/W 64\n/D Wrapped\n/O\nLIST.TXT\nSOFT\\FILES.BBS \"" + kTitle866 + "\"\n"));
  dir.write("SOFT/FILES.BBS", crlf("RAR250.EXE   " + kDescription866 + "\nGONE.ZIP     \x8D\xA5\xE2\n"));
  dir.make_file("SOFT/RAR250.EXE", 321000, "1996-04-01 12:00");
}

// The listing as TALVO lays it out, with title and descriptions as given.
std::string listing(const std::string& title, const std::string& first, const std::string& second,
                    const std::string& gone) {
  return crlf("\n\n" + std::string(17 + 6, '-') + "\n   " + title + "\n" + std::string(17 + 6, '-') + "\n\n" +
              "RAR250.EXE     321000 01-04-96  " + first + "\n" + std::string(32, ' ') + second + "\n" +
              "GONE.ZIP               Offline  " + gone + "\n\n\n");
}

TEST(CodePageEndToEnd, Cp866ListingInUtf8KeepsTheLayout) {
  const std::string expected_866 = listing(kTitle866, kDescription866.substr(0, 28), kDescription866.substr(28),
                                           "\x8D\xA5\xE2");
  const std::string expected_utf8 = listing("Программы для DOS", "Архиватор RAR 2.50, русская ",
                                            "версия, с подробной справкой", "Нет");
  struct Case {
    std::vector<std::string> args;
    std::string listing;
  };
  for (const Case& c : std::vector<Case>{
           {{"--utf8", "--codepage", "CP866", "talvo.cfg"}, expected_utf8},
           {{"--codepage=ibm866", "--utf8", "talvo.cfg"}, expected_utf8},
           // Without --utf8 the code page's own bytes are written, as always.
           {{"--codepage", "CP866", "talvo.cfg"}, expected_866},
           {{"talvo.cfg"}, expected_866},
       }) {
    TempDir dir;
    make_tree(dir);
    RunResult r = run_talvo(c.args, dir.path());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(dir.read("LIST.TXT"), c.listing) << c.args.front();
  }
}

TEST(CodePageEndToEnd, Cp437StaysTheDefault) {
  TempDir dir;
  make_tree(dir);
  RunResult r = run_talvo({"--utf8", "talvo.cfg"}, dir.path());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // 0x8F 0xE0 in code page 437: Å α.
  EXPECT_NE(dir.read("LIST.TXT").find("   \xC3\x85\xCE\xB1"), std::string::npos);
}

TEST(CodePageEndToEnd, UnknownOrMultiByteCodePagesAreCommandLineErrors) {
  struct Case {
    std::string codepage;
    std::string err;
  };
  for (const Case& c : std::vector<Case>{
           {"CP9999", "talvo: unknown code page 'CP9999' (iconv -l lists the known ones)\n"},
           {"UTF-16", "talvo: code page 'UTF-16' is not one byte per character\n"},
           {"GB18030", "talvo: code page 'GB18030' is not one byte per character\n"},
       }) {
    TempDir dir;
    make_tree(dir);
    RunResult r = run_talvo({"--utf8", "--codepage", c.codepage, "talvo.cfg"}, dir.path());
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, c.err + "Try 'talvo --help' for more information.\n");
    EXPECT_FALSE(dir.exists("LIST.TXT")) << c.codepage;
  }
}

// A national variant of ISO 646 has its letters where ASCII has brackets
// and braces: those bytes too become the code page's characters, in the
// listing, the page and the feed, while the lines are still read as bytes.
TEST(CodePageEndToEnd, Iso646LettersBelow0x80BecomeTheirCharacters) {
  TempDir dir;
  dir.write("talvo.cfg", crlf("LIST.TXT\nSOFT\\FILES.BBS \"Gr[~e\"\n"));
  dir.write("SOFT/FILES.BBS", crlf("SPIEL.ZIP    Sch|nes Spiel f}r {ltere Rechner\n"));
  dir.make_file("SOFT/SPIEL.ZIP", 1234, "1994-05-06 12:00");
  RunResult r = run_talvo({"--utf8", "--codepage", "ISO646-DE", "--json", "feed.json", "--html", "page.html",
                           "talvo.cfg"},
                          dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string title = "Gr\xC3\x84\xC3\x9F" "e";
  const std::string description = "Sch\xC3\xB6nes Spiel f\xC3\xBCr \xC3\xA4ltere Rechner";
  std::string listing = dir.read("LIST.TXT");
  EXPECT_NE(listing.find("   " + title + "\r\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("SPIEL.ZIP        1234 06-05-94  " + description), std::string::npos) << listing;
  std::string feed = dir.read("feed.json");
  EXPECT_NE(feed.find("\"title\": \"" + title + "\""), std::string::npos) << feed;
  EXPECT_NE(feed.find("\"description\": [\"" + description + "\"]"), std::string::npos) << feed;
  std::string page = dir.read("page.html");
  EXPECT_NE(page.find(title), std::string::npos);
  EXPECT_NE(page.find(description), std::string::npos);
}

}  // namespace
}  // namespace talvo::testing
