// Runs the built talvo binary where a listed name cannot be looked at, or
// would be looked up outside its area's directory: each is shown as a
// missing file, told once per area and counted as a failure, the same on
// one lookup thread and on several.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/area_dat_writer.h"
#include "support/e2e.h"
#include "text/join.h"

namespace talvo::testing {
namespace {

const std::string kNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups ";

std::size_t count_of(const std::string& text, const std::string& piece) {
  std::size_t n = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

// Runs talvo.cfg with --quiet --strict on one lookup thread and on four,
// and --check; expects the same quiet lines from both runs.
struct Runs {
  RunResult one;
  RunResult four;
  RunResult check;
};

Runs run_all_ways(const TempDir& dir, const std::string& as_user) {
  const std::string talvo = as_user + "\"$TALVO\" --drive C=" + dir.path();
  return {run_shell(talvo + " --quiet --strict --jobs 1 talvo.cfg", dir.path()),
          run_shell(talvo + " --quiet --strict --jobs 4 talvo.cfg", dir.path()),
          run_shell(talvo + " --check talvo.cfg", dir.path())};
}

TEST(LookupBounds, ALookupThatCannotSeeIsToldOncePerAreaAndFails) {
  struct Case {
    const char* what;
    bool as_nobody;
    std::function<void(const TempDir&)> setup;
    std::string told;      // after "talvo.cfg:N: "; @ stands for the directory
    std::string not_told;  // never on the console
  };
  // UTIL's list lies elsewhere, so that its directory need not be read for it.
  auto util_area = [](const TempDir& d, const std::string& list, mode_t mode, uid_t owner) {
    AreaFields util = area_fields("UTIL", "C:\\BBS\\UTIL\\", "Utilities");
    util.filesbbs = "C:\\LISTS\\UTIL.BBS";
    d.write("BBS/AREA.DAT", area_dat({util}));
    d.write("LISTS/UTIL.BBS", crlf(list));
    d.make_file("BBS/UTIL/TOOL.ZIP", 1000, "1994-03-07 12:00");
    d.make_file("BBS/UTIL/DOC.ZIP", 2000, "1994-03-07 12:00");
    ASSERT_EQ(chown((d / "BBS/UTIL").c_str(), owner, owner), 0);
    ASSERT_EQ(chmod((d / "BBS/UTIL").c_str(), mode), 0);
    ASSERT_EQ(chmod(d.path().c_str(), 0777), 0);
    d.write("talvo.cfg", crlf("C:\\OUT.TXT\n/B C:\\BBS\\AREA.DAT\n"));
  };
  const std::vector<Case> cases = {
      {"a directory its owner may not search", true,
       [&](const TempDir& d) { util_area(d, "TOOL.ZIP Tool\nDOC.ZIP Docs\nNONE.ZIP Gone\n", 0600, 65534); },
       "2: Unable to look up TOOL.ZIP in @/BBS/UTIL: Permission denied (and 2 more)\n", ""},
      {"a self-linked entry", false,
       [](const TempDir& d) {
         d.write("B/FILES.BBS", crlf("OK.ZIP Fine\nLOOP.ZIP Loop\n"));
         d.make_file("B/OK.ZIP", 10, "1994-03-07 12:00");
         ASSERT_EQ(symlink("LOOP.ZIP", (d / "B/LOOP.ZIP").c_str()), 0);
         d.write("talvo.cfg", crlf("C:\\OUT.TXT\nC:\\B\\FILES.BBS \"B\"\n"));
       },
       "2: Unable to look up LOOP.ZIP in @/B: Too many levels of symbolic links\n", ""},
      // Only the directory's reading failed there: the name may be on disk
      // in another case, which the run cannot tell.
      {"a name in another case in a directory that may be passed, not read", true,
       [&](const TempDir& d) { util_area(d, "tool.zip Tool\n", 0711, 0); },
       "2: Unable to read directory @/BBS/UTIL: Permission denied\n", "Unable to look up"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.as_nobody && !running_as_root()) {
      std::cout << "skipped (needs root: runs TALVO as nobody): " << c.what << "\n";
      continue;
    }
    TempDir dir;
    c.setup(dir);
    std::string told = c.told;
    told.replace(told.find('@'), 1, dir.path());
    Runs r = run_all_ways(dir, c.as_nobody ? kNobody : "");
    EXPECT_EQ(r.one.exit_code, 3) << r.one.err;
    EXPECT_EQ(count_of(r.one.err, "talvo.cfg:" + told), 1u) << r.one.err;
    EXPECT_EQ(r.four.err, r.one.err);
    EXPECT_EQ(r.four.exit_code, 3);
    const std::string findings = r.check.out + r.check.err;
    EXPECT_EQ(r.check.exit_code, 1) << findings;
    EXPECT_EQ(count_of(findings, "talvo.cfg:" + told.substr(0, 3) + "warning: " + told.substr(3)), 1u) << findings;
    if (!c.not_told.empty()) {
      EXPECT_EQ(r.one.err.find(c.not_told), std::string::npos) << r.one.err;
      EXPECT_EQ(findings.find(c.not_told), std::string::npos) << findings;
    }
  }
}

// Names with a directory part stay in the area's directory, whether the
// kernel resolves them or each step is matched without regard to case.
TEST(LookupBounds, ANameThatLeadsOutOfItsAreaIsNotLookedUp) {
  TempDir dir;
  dir.make_file("SECRET.TXT", 4321, "1990-01-01 12:00");
  dir.make_file("A/IN.ZIP", 10, "1994-03-07 12:00");
  dir.make_file("A/x/IN2.ZIP", 20, "1994-03-07 12:00");
  ASSERT_EQ(symlink("..", (dir / "A/L").c_str()), 0);
  ASSERT_EQ(symlink((dir / "SECRET.TXT").c_str(), (dir / "A/x/abs.txt").c_str()), 0);
  ASSERT_EQ(symlink("../../SECRET.TXT", (dir / "A/x/rel.txt").c_str()), 0);
  ASSERT_EQ(symlink("../IN.ZIP", (dir / "A/x/up.zip").c_str()), 0);
  ASSERT_EQ(symlink("../SECRET.TXT", (dir / "A/OUT.LNK").c_str()), 0);
  ASSERT_EQ(symlink("IN.ZIP", (dir / "A/IN.LNK").c_str()), 0);
  struct Case {
    const char* name;
    bool found;
  };
  const Case cases[] = {
      {"x/../../SECRET.TXT", false},  // up past the area
      {"L/SECRET.TXT", false},        // through a link to a directory outside
      {"x/abs.txt", false},           // a link to an absolute path
      {"x/rel.txt", false},           // a link up past the area
      {"X/../../SECRET.TXT", false},  // the same, a step in another case
      {"x\\..\\..\\SECRET.TXT", false},
      {"x/../IN.ZIP", true},          // up, but not past the area
      {"x/up.zip", true},             // a link that stays inside
      {"X/in2.zip", true},            // steps in another case
      {"OUT.LNK", false},             // a plain name, a link out of the area
      {"out.lnk", false},             // the same, in another case
      {"IN.LNK", true},               // a plain name, a link that stays inside
  };
  std::string list;
  for (const Case& c : cases) list += text::join({c.name, " ", c.found ? "inside" : "outside", "\n"});
  dir.write("A/FILES.BBS", crlf(list));
  dir.write("talvo.cfg", crlf("/O\n/F UNIX 30\nOUT.TXT\nA/FILES.BBS \"A\"\n"));

  RunResult r = run_talvo({"--strict", "talvo.cfg"}, dir.path());
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_EQ(count_of(r.err, "Refusing to look up x/../../SECRET.TXT: it leads out of " + dir.path() +
                                "/A (and 7 more)\n"),
            1u)
      << r.err;
  EXPECT_NE(r.err.find(": 1 areas, 4 files, 50 bytes listed, 8 files missing"), std::string::npos) << r.err;
  const std::string listing = dir.read("OUT.TXT");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t at = listing.find(c.name);
    ASSERT_NE(at, std::string::npos) << listing;
    const std::string line = listing.substr(at, listing.find('\r', at) - at);
    EXPECT_EQ(line.find("Offline") != std::string::npos, !c.found) << line;
  }
  EXPECT_EQ(listing.find("4321"), std::string::npos) << listing;

  for (const char* jobs : {"1", "4"}) {
    RunResult quiet = run_talvo({"--quiet", "--strict", "--jobs", jobs, "talvo.cfg"}, dir.path());
    EXPECT_EQ(quiet.exit_code, 3);
    EXPECT_EQ(quiet.err, "talvo.cfg:4: Refusing to look up x/../../SECRET.TXT: it leads out of " + dir.path() +
                             "/A (and 7 more)\n");
  }
}

}  // namespace
}  // namespace talvo::testing
