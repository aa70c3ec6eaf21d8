// --quiet, for cron: nothing on the console when the run has nothing to
// report; otherwise only what needs the operator, each as CONFIG:LINE: TEXT
// (CONFIG: TEXT when no configuration line caused it).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/e2e.h"

namespace talvo::testing {
namespace {

void make_areas(const TempDir& dir) {
  dir.write("A/FILES.BBS", crlf("ONE.ZIP  one\nGONE.ZIP gone\n"));
  dir.make_file("A/ONE.ZIP", 10, "1995-01-01 12:00");
}

TEST(Quiet, NothingWhenAllIsWell) {
  TempDir dir;
  make_areas(dir);
  // Settings, a missing file and every output: nothing that needs the operator.
  dir.write("ok.cfg", crlf("/W 79\n/D Wrapped\n/E MISSING.TXT\nOUT.TXT\n/T\nA\\FILES.BBS \"A\"\n"));
  RunResult r = run_talvo({"--quiet", "--html", "p.html", "--json", "f.json", "ok.cfg"}, dir.path());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "");
  for (const char* made : {"OUT.TXT", "MISSING.TXT", "p.html", "f.json"}) EXPECT_TRUE(dir.exists(made)) << made;
  // A listing on the standard output still goes there.
  dir.write("stdout.cfg", crlf("/T\n"));
  RunResult out = run_talvo({"-q", "stdout.cfg"}, dir.path());
  EXPECT_EQ(out.exit_code, 0);
  EXPECT_EQ(out.err, "");
  EXPECT_NE(out.out, "");
}

TEST(Quiet, OnlyWhatNeedsTheOperatorWithItsLine) {
  TempDir dir;
  make_areas(dir);
  dir.write("bad.cfg", crlf("/Quiet\n"
                            "/E /dev/full\n"
                            "OUT.TXT\n"
                            "A\\FILES.BBS \"A\"\n"
                            "NONE\\FILES.BBS \"None\"\n"
                            "/I NOFILE.TXT\n"
                            "\\A\\FILES.BBS \"From the root\"\n"
                            "/D Fancy\n"
                            "/F Amiga\n"
                            "/W 300\n"
                            "/B AREA.DAT * * TWIT\n"
                            "/srv/ALL.TXT\n"));
  dir.write("self.cfg", crlf("self.cfg\n"));
  dir.write("title.cfg", crlf("A\\UTIL.LST \"Utilities\"\n"));
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err;
  };
  const std::vector<Case> cases = {
      // The failed write into the report is told as the run ends, with the
      // line that created the report.
      {{"bad.cfg"},
       2,
       "bad.cfg:1: Parameter Quiet not understood\n"
       "bad.cfg:5: Unable to read DIR/NONE/FILES.BBS: No such file or directory\n"
       "bad.cfg:6: Unable to include NOFILE.TXT: No such file or directory\n"
       "bad.cfg:7: skipped: an area line cannot begin with \\ or .; write C:\\... instead\n"
       "bad.cfg:8: Description style Fancy not understood\n"
       "bad.cfg:9: File name style Amiga not understood\n"
       "bad.cfg:10: Width parameter not understood\n"
       "bad.cfg:11: Priviledge level TWIT not recognized\n"
       "bad.cfg:12: /srv/ALL.TXT is read as the parameter /S, not as a host path; write C:/srv/ALL.TXT or a "
       "relative path\n"
       "bad.cfg:2: Unable to write /dev/full\n"},
      {{"none.cfg"}, 1, "none.cfg: Configuration file none.cfg not available: No such file or directory\n"},
      {{"self.cfg"},
       1,
       "self.cfg:1: Refusing to replace self.cfg: the run reads it\n"
       "self.cfg:1: Unable to create output file self.cfg\n"},
      {{"title.cfg"},
       1,
       "title.cfg:1: Refusing to create A\\UTIL.LST: the listing-file line (line 1) holds a quoted title, as an "
       "area line does\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--quiet"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult r = run_talvo(args, dir.path());
    EXPECT_EQ(r.exit_code, c.code) << c.args.back();
    EXPECT_EQ(with_dir_shown_as_DIR(r.err, dir.path()), c.err) << c.args.back();
  }
  // The command line asked for the page: no configuration line caused it.
  dir.write("ok.cfg", crlf("OUT.TXT\n"));
  RunResult page = run_talvo({"--quiet", "--html", "A/files.bbs", "ok.cfg"}, dir.path());
  EXPECT_EQ(page.exit_code, 1);
  EXPECT_EQ(page.err,
            "ok.cfg: Refusing to replace A/files.bbs: a FILES.BBS or AREA.DAT is never replaced\n"
            "ok.cfg: Unable to create HTML page A/files.bbs\n");
  EXPECT_EQ(dir.read("A/FILES.BBS"), crlf("ONE.ZIP  one\nGONE.ZIP gone\n"));
}

}  // namespace
}  // namespace talvo::testing
