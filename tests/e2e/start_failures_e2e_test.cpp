// Runs that cannot start: no configuration, one that cannot be read, no listing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/e2e.h"

namespace talvo::testing {
namespace {

// Each case must give its text as the whole of standard error, so any extra console output fails
// it too.
TEST(StartFailures, EndTheRunWithExitCodeOne) {
  TempDir dir;
  dir.write("empty.cfg", "");
  // Ctrl-Z comes before the listing name, and the run is expected to end as with the empty file.
  dir.write("ctrlz.cfg", "\x1a" "OUT.TXT\r\n");
  // NODIR is never made, so the configuration is readable but its listing cannot be created.
  dir.write("nolist.cfg", crlf("NODIR/OUT.TXT\n"));
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err;
    std::string out_start;
  };
  const std::vector<Case> cases = {
      {{}, 1, kUsage, ""},
      {{"missing.cfg"}, 1, "\n\nConfiguration file missing.cfg not available\n\n", ""},
      {{"empty.cfg"}, 1, "\n\nConfiguration file empty.cfg not available\n\n", ""},
      {{"ctrlz.cfg"}, 1, "\n\nConfiguration file ctrlz.cfg not available\n\n", ""},
      {{"."}, 1, "\n\nConfiguration file . not available\n\n", ""},
      {{"nolist.cfg"}, 1, "\n\nUnable to create output file NODIR/OUT.TXT\n\n", ""},
  };
  for (const Case& c : cases) {
    RunResult r = run_talvo(c.args, dir.path());
    // The first case has no arguments, and front() on an empty vector is undefined.
    std::string name = c.args.empty() ? "(none)" : c.args.front();
    EXPECT_EQ(r.exit_code, c.code) << name;
    EXPECT_EQ(r.err, c.err) << name;
    EXPECT_EQ(r.out.substr(0, c.out_start.size()), c.out_start) << name;
  }
}

}  // namespace
}  // namespace talvo::testing
