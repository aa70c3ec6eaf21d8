// Failures that the system reported carry its reason under --quiet (what
// cron mails) and --check; the console of a run keeps its lines as they
// have always been.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/e2e.h"

namespace talvo::testing {
namespace {

void make_bbs(const TempDir& dir) {
  dir.write("A/FILES.BBS", crlf("ONE.ZIP one\n"));
  dir.make_file("A/ONE.ZIP", 10, "1995-01-01 12:00");
  dir.mkdir("UTIL");
  dir.write("a.cfg", crlf("OUT.TXT\nA\\FILES.BBS \"A\"\n"));
  dir.write("dir.cfg", crlf("OUT.TXT\nUTIL\\ \"Util\"\n/I UTIL\n"));
  dir.write("drive.cfg", crlf("C:\\TALVO-NO-SUCH-DIR\\ALL.TXT\n"));
  dir.write("keyword.cfg", crlf("/Q C:\\TALVO-NO-SUCH-DIR\nOUT.TXT\n"));
}

TEST(Reasons, QuietAndCheckTellWhyTheConsoleKeepsItsLines) {
  TempDir dir;
  make_bbs(dir);
  struct Case {
    std::string command;
    std::string err;  // the whole console
  };
  std::vector<Case> cases = {
      {"\"$TALVO\" -q drive.cfg",
       "drive.cfg:1: Unable to create output file C:\\TALVO-NO-SUCH-DIR\\ALL.TXT: No such file or directory (drive "
       "C: has no --drive mapping and stands for /)\n"},
      // No file was looked for: no reason, and no drive to blame.
      {"\"$TALVO\" -q -o '' keyword.cfg", "keyword.cfg:1: Parameter Q not understood\n"},
      {"\"$TALVO\" -q -o '' dir.cfg",
       "dir.cfg:2: Unable to read DIR/UTIL/: Is a directory\n"
       "dir.cfg:3: Unable to include UTIL: Is a directory\n"},
      {"\"$TALVO\" --check dir.cfg",
       "dir.cfg:1: listing OUT.TXT would be written to DIR/OUT.TXT, a new file\n"
       "dir.cfg:2: warning: Unable to read DIR/UTIL/: Is a directory\n"
       "dir.cfg:3: warning: Unable to include UTIL: Is a directory\n"
       "dir.cfg: 0 areas, 0 entries, 0 missing, 2 warnings\n"},
      // The run's own console as it has always been.
      {"\"$TALVO\" -o '' dir.cfg",
       "\nCreating file list \nUnable to read DIR/UTIL/\nUnable to include UTIL\n\n"
       "TALVO " TALVO_VERSION ": 0 areas, 0 files, 0 bytes listed, 0 files missing\n\n\n"},
      {"\"$TALVO\" -q --html-dir NODIR a.cfg",
       "a.cfg: Unable to create HTML site index NODIR/index.html: No such file or directory\n"},
      {"\"$TALVO\" -q --json NODIR/f.json a.cfg",
       "a.cfg: Unable to create JSON feed NODIR/f.json: No such file or directory\n"},
  };
  // Out of descriptors, the list cannot be opened: the reason says so.
  if (!kSanitized) {
    cases.push_back({"ulimit -n 4 && exec \"$TALVO\" -q --jobs 1 -o '' a.cfg",
                     "a.cfg:2: Unable to read DIR/A/FILES.BBS: Too many open files\n"});
  }
  for (const Case& c : cases) {
    RunResult r = run_shell(c.command, dir.path());
    EXPECT_EQ(with_dir_shown_as_DIR(r.err, dir.path()), c.err) << c.command;
  }
  EXPECT_FALSE(dir.exists("OUT.TXT"));
}

// A list that the running user may not read, as such a user runs TALVO.
TEST(Reasons, PermissionDenied) {
  if (!running_as_root()) GTEST_SKIP() << "needs root: runs TALVO as nobody on a list of root's";
  TempDir dir;
  make_bbs(dir);
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod((dir / "A/FILES.BBS").c_str(), 0600), 0);
  RunResult r = run_shell("setpriv --reuid=65534 --regid=65534 --clear-groups \"$TALVO\" -q -o '' a.cfg", dir.path());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(with_dir_shown_as_DIR(r.err, dir.path()), "a.cfg:2: Unable to read DIR/A/FILES.BBS: Permission denied\n");
}

}  // namespace
}  // namespace talvo::testing
