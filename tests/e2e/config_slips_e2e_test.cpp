// Slips of a configuration that a nightly run must not pass over: a lost
// listing-file line, a host path where a parameter line begins, an area
// line from the root, and indenting tabs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/e2e.h"

namespace talvo::testing {
namespace {

void make_areas(const TempDir& dir) {
  dir.write("A/FILES.BBS", crlf("ONE.ZIP  one\n"));
  dir.make_file("A/ONE.ZIP", 10, "1995-01-01 12:00");
  dir.write("A/UTIL.LST", "the utilities' own list");
  dir.mkdir("NEW");
}

// A configuration whose listing-file line was lost creates nothing: its
// first area line is no listing, and no output is ever a FILES.BBS or an
// AREA.DAT, whether one is there or not.
TEST(ConfigSlips, ALostListingLineCreatesNothing) {
  struct Case {
    std::string what;
    std::vector<std::string> options;
    std::string config;
    std::string told;
  };
  const std::vector<Case> cases = {
      {"an area line with another list name",
       {},
       "/W 79\nA\\UTIL.LST \"Utilities\"\nA\\FILES.BBS \"A\"\n",
       "Refusing to create A\\UTIL.LST: the listing-file line (line 2) holds a quoted title, as an area line does\n"},
      {"an area whose FILES.BBS is not there yet, with its title",
       {},
       "NEW\\FILES.BBS \"New\"\nA\\FILES.BBS \"A\"\n",
       "Refusing to create NEW\\FILES.BBS: the listing-file line (line 1) holds a quoted title, as an area line "
       "does\n"},
      {"an area whose FILES.BBS is not there yet, no title",
       {},
       "NEW\\FILES.BBS\nA\\FILES.BBS \"A\"\n",
       "Refusing to create NEW\\FILES.BBS: a FILES.BBS or AREA.DAT is never created\n"},
      {"a new report named like an area file",
       {},
       "/E NEW\\area.dat\nOUT.TXT\nA\\FILES.BBS \"A\"\n",
       "Refusing to create NEW\\area.dat: a FILES.BBS or AREA.DAT is never created\n"},
      {"a new page named like a list", {"--html", "NEW/files.bbs"}, "OUT.TXT\nA\\FILES.BBS \"A\"\n",
       "Refusing to create NEW/files.bbs: a FILES.BBS or AREA.DAT is never created\n"},
      {"a new feed named like an area file", {"--json", "NEW/Area.Dat"}, "OUT.TXT\nA\\FILES.BBS \"A\"\n",
       "Refusing to create NEW/Area.Dat: a FILES.BBS or AREA.DAT is never created\n"},
  };
  for (const Case& c : cases) {
    for (bool strict : {false, true}) {
      TempDir dir;
      make_areas(dir);
      dir.write("talvo.cfg", crlf(c.config));
      const std::vector<std::string> before = entries(dir.path());
      std::vector<std::string> args = c.options;
      if (strict) args.push_back("--strict");
      args.push_back("talvo.cfg");
      RunResult r = run_talvo(args, dir.path());
      EXPECT_EQ(r.exit_code, 1) << c.what << "\n" << r.err;
      EXPECT_NE(r.err.find(c.told), std::string::npos) << c.what << "\n" << r.err;
      EXPECT_EQ(r.out, "") << c.what;
      EXPECT_EQ(entries(dir.path()), before) << c.what;
      EXPECT_EQ(entries(dir / "NEW"), std::vector<std::string>{}) << c.what;
      EXPECT_EQ(dir.read("A/UTIL.LST"), "the utilities' own list") << c.what;
    }
  }
}

// A host path at the start of a line is a parameter line: told, and a
// failure for --strict, while the run goes on as it always has.
TEST(ConfigSlips, AHostPathReadAsAParameterIsTold) {
  TempDir dir;
  make_areas(dir);
  // Without a listing-file line the listing goes to the standard output.
  dir.write("talvo.cfg", crlf("/tmp/ALL.TXT\n/B AREA.DAT * * SYSOP\n"));
  // An include of a path, a literal with a slash and "//" are no slips.
  dir.write("two.cfg", crlf("OUT.TXT\n/srv/bbs/more.txt \"More\"\n/I SUB/HEAD.TXT\n/\"a/b\"\n//SUB/HEAD.TXT\n"));
  dir.write("SUB/HEAD.TXT", crlf("head\n"));
  struct Case {
    std::string config;
    std::vector<std::string> told;
  };
  for (const Case& c : std::vector<Case>{
           {"talvo.cfg",
            {"Line 1: /tmp/ALL.TXT is read as the parameter /T, not as a host path; write C:/tmp/ALL.TXT or a "
             "relative path\n"}},
           {"two.cfg",
            {"Line 2: /srv/bbs/more.txt is read as the parameter /S, not as a host path; write C:/srv/bbs/more.txt "
             "or a relative path\n"}},
       }) {
    RunResult plain = run_talvo({c.config}, dir.path());
    RunResult strict = run_talvo({"--strict", c.config}, dir.path());
    EXPECT_EQ(plain.exit_code, 0) << c.config << "\n" << plain.err;
    EXPECT_EQ(strict.exit_code, 3) << c.config << "\n" << strict.err;
    for (const std::string& told : c.told) EXPECT_NE(strict.err.find(told), std::string::npos) << strict.err;
    // Only the line whose first word holds a further slash is told.
    EXPECT_EQ(strict.err.find("Line 3:"), std::string::npos) << strict.err;
    EXPECT_EQ(strict.err.find("Line 4:"), std::string::npos) << strict.err;
    EXPECT_EQ(strict.err.find("Line 5:"), std::string::npos) << strict.err;
  }
}

// A line of the second pass that begins with \ or . is skipped, as ever,
// but told and counted; other skipped lines stay silent. Tabs before a line
// indent it, as blanks do.
TEST(ConfigSlips, RootedAreaLinesAreToldAndTabsIndent) {
  TempDir dir;
  make_areas(dir);
  dir.write("talvo.cfg", crlf("\t OUT.TXT\n"
                              "\\A\\FILES.BBS \"From the root\"\n"
                              ".\\A\\FILES.BBS \"From here\"\n"
                              "*not an area line\n"
                              "\t\tA\\FILES.BBS \"Indented\"\n"));
  RunResult plain = run_talvo({"talvo.cfg"}, dir.path());
  EXPECT_EQ(plain.exit_code, 0) << plain.err;
  RunResult r = run_talvo({"--strict", "talvo.cfg"}, dir.path());
  EXPECT_EQ(r.exit_code, 3) << r.err;
  const std::string skipped = ": skipped: an area line cannot begin with \\ or .; write C:\\... instead\n";
  EXPECT_NE(r.err.find("Line 2" + skipped), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Line 3" + skipped), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Line 4"), std::string::npos) << r.err;
  // The indented listing and area line are the listing and an area.
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"A", "NEW", "OUT.TXT", "talvo.cfg"}));
  EXPECT_NE(r.err.find("Creating file list OUT.TXT\n"), std::string::npos) << r.err;
  EXPECT_NE(dir.read("OUT.TXT").find("Indented"), std::string::npos);
  EXPECT_NE(dir.read("OUT.TXT").find("ONE.ZIP"), std::string::npos);
}

}  // namespace
}  // namespace talvo::testing
