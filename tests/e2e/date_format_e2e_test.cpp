// --date-format: the order and width of the listing's dates. A wider date
// moves the description, its continuation lines and the offline mark's end
// to the right and leaves the description less room; the page and the feed
// keep their ISO dates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/e2e.h"

namespace talvo::testing {
namespace {

// A found file whose description is 48 characters long (it just fits the
// default line with an 8-column date) and a missing one.
void make_area(const TempDir& dir) {
  dir.write("A/FILES.BBS", crlf("TOOLS.ZIP  Disk tools: copy, compare and check all floppies\n"
                            "GONE.ARJ   Old archive\n"));
  dir.make_file("A/TOOLS.ZIP", 123456, "1994-03-07 12:00");
}

TEST(DateFormat, EachFormatAtEachWidth) {
  struct Case {
    std::vector<std::string> args;
    int width;
    std::string entries;  // the listing's lines, "\n" for CR LF
  };
  // Hyphenated cuts at a fixed place, so the room each line has shows.
  auto two_digit_year = [](const std::string& date) {
    return std::vector<std::string>{
        "TOOLS.ZIP      123456 " + date + "  Disk tools: copy, compare and check all floppies\n"
        "GONE.ARJ               Offline  Old archive\n",
        "TOOLS.ZIP      123456 " + date + "  Disk tools: copy, compare and c-\n"
        "                                heck all floppies\n"
        "GONE.ARJ               Offline  Old archive\n"};
  };
  const std::vector<std::string> dd_mm_yy = two_digit_year("07-03-94");
  const std::vector<std::string> mm_dd_yy = two_digit_year("03-07-94");
  const std::vector<std::string> yy_mm_dd = two_digit_year("94-03-07");
  const std::vector<Case> cases = {
      {{}, 80, dd_mm_yy[0]},
      {{}, 64, dd_mm_yy[1]},
      {{"--date-format", "DD-MM-YY"}, 80, dd_mm_yy[0]},
      {{"--date-format=DD-MM-YY"}, 64, dd_mm_yy[1]},
      {{"--date-format", "MM-DD-YY"}, 80, mm_dd_yy[0]},
      {{"--date-format", "MM-DD-YY"}, 64, mm_dd_yy[1]},
      {{"--date-format", "YY-MM-DD"}, 80, yy_mm_dd[0]},
      {{"--date", "YY-MM-DD"}, 64, yy_mm_dd[1]},
      {{"--date-format", "YYYY-MM-DD"},
       80,
       "TOOLS.ZIP      123456 1994-03-07  Disk tools: copy, compare and check all flopp-\n"
       "                                  ies\n"
       "GONE.ARJ                 Offline  Old archive\n"},
      {{"--date-format", "YYYY-MM-DD"},
       64,
       "TOOLS.ZIP      123456 1994-03-07  Disk tools: copy, compare and-\n"
       "                                   check all floppies\n"
       "GONE.ARJ                 Offline  Old archive\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    make_area(dir);
    dir.write("cfg", crlf("OUT.TXT\n/W " + std::to_string(c.width) + "\n/D Hyphenated\n/O\nA\\FILES.BBS\n"));
    std::vector<std::string> args = c.args;
    args.push_back("cfg");
    RunResult r = run_talvo(args, dir.path());
    std::string name = std::to_string(c.width);
    for (const std::string& a : c.args) name += " [" + a + "]";
    ASSERT_EQ(r.exit_code, 0) << name << r.err;
    EXPECT_EQ(dir.read("OUT.TXT"), crlf(c.entries + "\n\n")) << name;
  }
}

// A wide date goes on the first line of a wrapped entry; its continuation
// lines start under the description, and the page and the feed keep ISO
// dates whatever the listing shows.
TEST(DateFormat, WrappedLinesFollowTheWiderDateAndThePageAndFeedKeepIso) {
  TempDir dir;
  dir.write("A/FILES.BBS", crlf("TOOLS.ZIP  Disk tools: copy, compare and verify all disks in one pass\n"));
  dir.make_file("A/TOOLS.ZIP", 2048, "2001-01-05 12:00");
  dir.write("cfg", crlf("OUT.TXT\n/D Wrapped\nA\\FILES.BBS\n"));
  RunResult r = run_talvo({"--date-format", "YYYY-MM-DD", "--json", "f.json", "--html", "p.html", "cfg"}, dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(dir.read("OUT.TXT"), crlf("TOOLS.ZIP        2048 2001-01-05  Disk tools: copy, compare and verify all \n"
                                      "                                  disks in one pass\n\n\n"));
  EXPECT_NE(dir.read("f.json").find("\"date\": \"2001-01-05\""), std::string::npos);
  EXPECT_NE(dir.read("p.html").find("2001-01-05"), std::string::npos);

  RunResult us = run_talvo({"--date-format", "MM-DD-YY", "--json", "f.json", "--html", "p.html", "cfg"}, dir.path());
  ASSERT_EQ(us.exit_code, 0) << us.err;
  EXPECT_EQ(dir.read("OUT.TXT"), crlf("TOOLS.ZIP        2048 01-05-01  Disk tools: copy, compare and verify all disks \n"
                                      "                                in one pass\n\n\n"));
  EXPECT_NE(dir.read("f.json").find("\"date\": \"2001-01-05\""), std::string::npos);
  EXPECT_NE(dir.read("p.html").find("2001-01-05"), std::string::npos);
  EXPECT_EQ(dir.read("p.html").find("01-05-01"), std::string::npos);
}

// A format named in any other way is refused before anything is read or
// written; the new option makes --da name two options.
TEST(DateFormat, AnyOtherFormatIsRefusedAndNothingIsWritten) {
  const std::string try_help = "Try 'talvo --help' for more information.\n";
  auto refused = [&](const std::string& value) {
    return "talvo: --date-format wants DD-MM-YY, MM-DD-YY, YY-MM-DD or YYYY-MM-DD, not '" + value + "'\n" +
           try_help;
  };
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"--date-format", "dd-mm-yy"}, refused("dd-mm-yy")},
      {{"--date-format", "DD-MM-YYYY"}, refused("DD-MM-YYYY")},
      {{"--date-format", "YYYY-MM-DD "}, refused("YYYY-MM-DD ")},
      {{"--date-format", "DD/MM/YY"}, refused("DD/MM/YY")},
      {{"--date-format="}, refused("")},
      {{"--date-format"}, "talvo: option '--date-format' requires an argument\n" + try_help},
      {{"--da", "7"}, "talvo: option '--da' is ambiguous; possibilities: '--date-format' '--days'\n" + try_help},
  };
  for (const Case& c : cases) {
    TempDir dir;
    make_area(dir);
    dir.write("cfg", crlf("OUT.TXT\nA\\FILES.BBS\n"));
    std::vector<std::string> args = {"cfg"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult r = run_talvo(args, dir.path());
    std::string name;
    for (const std::string& a : c.args) name += "[" + a + "]";
    EXPECT_EQ(r.exit_code, 1) << name;
    EXPECT_EQ(r.err, c.err) << name;
    EXPECT_EQ(r.out, "") << name;
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"A", "cfg"})) << name;
  }
}

}  // namespace
}  // namespace talvo::testing
