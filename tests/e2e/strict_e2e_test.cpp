// --strict: a run that told of a failure on the console ends with exit code
// 3, after writing and replacing its files as usual; without the option the
// exit codes stay as they are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/e2e.h"

namespace talvo::testing {
namespace {

TEST(Strict, ExitCodesOfRunsWithAndWithoutFailures) {
  struct Case {
    std::string what;
    std::string config;  // its lines, "\n" for CR LF
    int plain;           // exit code without --strict
    int strict;          // with it
  };
  const std::vector<Case> cases = {
      {"clean run", "OUT.TXT\nA\\FILES.BBS \"A\"\n", 0, 0},
      {"missing listed files are no failure", "/O\nOUT.TXT\nA\\FILES.BBS \"A\"\nB\\FILES.BBS\n", 0, 0},
      {"FILES.BBS not readable", "OUT.TXT\nNONE\\FILES.BBS \"A\"\n", 0, 3},
      {"include not readable", "OUT.TXT\n/I NONE.TXT\n", 0, 3},
      {"area file not readable", "OUT.TXT\n/B NONE.DAT * * SYSOP\n", 0, 3},
      {"privilege not understood", "OUT.TXT\n/B AREA.DAT * * TWIT\n", 0, 3},
      {"report not created", "/E NODIR/REPORT.TXT\nOUT.TXT\n", 0, 3},
      {"keyword not understood", "/Quiet\nOUT.TXT\n", 0, 3},
      {"width not understood", "/W 300\nOUT.TXT\n", 0, 3},
      {"style word not understood", "/D Fancy\nOUT.TXT\n", 0, 3},
      {"name style not understood", "OUT.TXT\n/F Amiga\n", 0, 3},
      // The codes of a run that cannot start or could not write stay.
      {"listing not created", "/Quiet\nNODIR/OUT.TXT\n", 1, 1},
      {"failed write", "/Quiet\n/E /dev/full\nOUT.TXT\nA\\FILES.BBS \"A\"\n", 2, 2},
  };
  for (const Case& c : cases) {
    for (bool strict : {false, true}) {
      TempDir dir;
      dir.write("A/FILES.BBS", crlf("ONE.ZIP  one\n"));
      dir.make_file("A/ONE.ZIP", 10, "1995-01-01 12:00");
      dir.write("B/FILES.BBS", crlf("GONE.ZIP  gone\n"));
      dir.write("OUT.TXT", "old listing");
      dir.write("talvo.cfg", crlf(c.config));
      std::vector<std::string> args = {"talvo.cfg"};
      if (strict) args.insert(args.begin(), "--strict");
      RunResult r = run_talvo(args, dir.path());
      EXPECT_EQ(r.exit_code, strict ? c.strict : c.plain) << c.what << (strict ? " (strict)" : "") << "\n" << r.err;
      // Exit code 3 still puts the new listing in place.
      if (r.exit_code == 0 || r.exit_code == 3) {
        EXPECT_EQ(dir.read("OUT.TXT").substr(0, 2), "\r\n") << c.what;
      }
    }
  }
}

}  // namespace
}  // namespace talvo::testing
