// A list that has text but not one line naming a file (a blurb, or entries
// written in a shape that TALVO does not take) is told after its Processing
// line, by --quiet and by --check; it is no failure, as an area may be empty
// on purpose. An empty list, or one of empty lines only, is not told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/area_dat_writer.h"
#include "support/e2e.h"

namespace talvo::testing {
namespace {

// Areas of every shape: B only a blurb, E empty, N empty lines only, M an
// entry whose file is missing, F a blurb and a found file; X a blurb, reached
// through the area file.
void make_areas(const TempDir& dir) {
  dir.write("B/FILES.BBS", crlf("This area holds the shareware of the month.\n\n   Ask the sysop for more.\n"));
  dir.write("E/FILES.BBS", "");
  dir.write("N/FILES.BBS", crlf("\n\n\n"));
  dir.write("M/FILES.BBS", crlf("GONE.ZIP gone\n"));
  dir.write("F/FILES.BBS", crlf("Latest uploads:\nONE.ZIP  one\n"));
  dir.make_file("F/ONE.ZIP", 10, "1995-01-01 12:00");
  dir.write("X/files.bbs", crlf("-- nothing here yet --\n"));
  dir.write("AREA.DAT", area_dat({area_fields("X", dir / "X/", "Area X")}));
  dir.write("cfg", crlf("OUT.TXT\n"
                        "B\\FILES.BBS \"Blurb\"\n"
                        "E\\FILES.BBS\n"
                        "N\\FILES.BBS\n"
                        "M\\FILES.BBS\n"
                        "F\\FILES.BBS\n"
                        "/B AREA.DAT * * SYSOP\n"));
}

std::string before_banner(const std::string& err) { return err.substr(0, err.find("\nTALVO " TALVO_VERSION ": ")); }

TEST(UnusableLists, ToldAfterTheirProcessingLineAndNoFailure) {
  TempDir dir;
  make_areas(dir);
  for (bool strict : {false, true}) {
    std::vector<std::string> args = {"cfg"};
    if (strict) args.insert(args.begin(), "--strict");
    RunResult r = run_talvo(args, dir.path());
    EXPECT_EQ(r.exit_code, 0) << strict;
    EXPECT_EQ(with_dir_shown_as_DIR(before_banner(r.err), dir.path()),
              "\nCreating file list OUT.TXT\n"
              "Processing DIR/B/FILES.BBS\n"
              "No line of DIR/B/FILES.BBS names a file\n"
              "Processing DIR/E/FILES.BBS\n"
              "Processing DIR/N/FILES.BBS\n"
              "Processing DIR/M/FILES.BBS\n"
              "Processing DIR/F/FILES.BBS\n"
              "BBS Area File: AREA.DAT with keys: * names starting:*\n"
              "Processing DIR/X/files.bbs\n"
              "No line of DIR/X/files.bbs names a file\n")
        << strict;
  }
}

TEST(UnusableLists, QuietAndCheckTellThemAtTheAreasLine) {
  TempDir dir;
  make_areas(dir);
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err;
  };
  // --check first: it creates nothing, so the listing is new to it.
  const std::vector<Case> cases = {
      {{"--check", "cfg"},
       1,
       "cfg:1: listing OUT.TXT would be written to DIR/OUT.TXT, a new file\n"
       "cfg:2: area DIR/B/FILES.BBS: 0 entries, 0 missing\n"
       "cfg:2: warning: No line of DIR/B/FILES.BBS names a file\n"
       "cfg:3: area DIR/E/FILES.BBS: 0 entries, 0 missing\n"
       "cfg:4: area DIR/N/FILES.BBS: 0 entries, 0 missing\n"
       "cfg:5: area DIR/M/FILES.BBS: 1 entries, 1 missing\n"
       "cfg:6: area DIR/F/FILES.BBS: 1 entries, 0 missing\n"
       "cfg:7: area DIR/X/files.bbs: 0 entries, 0 missing\n"
       "cfg:7: warning: No line of DIR/X/files.bbs names a file\n"
       "cfg: 6 areas, 2 entries, 1 missing, 2 warnings\n"},
      {{"--quiet", "cfg"},
       0,
       "cfg:2: No line of DIR/B/FILES.BBS names a file\n"
       "cfg:7: No line of DIR/X/files.bbs names a file\n"},
      {{"--quiet", "--strict", "cfg"},
       0,
       "cfg:2: No line of DIR/B/FILES.BBS names a file\n"
       "cfg:7: No line of DIR/X/files.bbs names a file\n"},
  };
  for (const Case& c : cases) {
    RunResult r = run_talvo(c.args, dir.path());
    std::string name;
    for (const std::string& a : c.args) name += "[" + a + "]";
    EXPECT_EQ(r.exit_code, c.code) << name;
    EXPECT_EQ(with_dir_shown_as_DIR(r.err, dir.path()), c.err) << name;
  }
}

}  // namespace
}  // namespace talvo::testing
