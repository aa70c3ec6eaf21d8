// The listing and the exception report replace the old files only when the
// run succeeds: a failed run, or one stopped by a signal, leaves the old ones
// complete and no temporary file behind.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace talvo::testing {
namespace {

const std::string kOldListing = "old listing\r\n";
const std::string kOldReport = "old report\r\n";

// A tree with one area, an old listing (mode 0640) and an old report (0600).
void make_tree(const TempDir& dir) {
  dir.write("A/FILES.BBS", "ONE.ZIP one\r\nGONE.ZIP gone\r\n");
  dir.make_file("A/ONE.ZIP", 1, "2001-01-01 00:00");
  dir.write("OUT.TXT", kOldListing);
  dir.write("REP.TXT", kOldReport);
  chmod((dir / "OUT.TXT").c_str(), 0640);
  chmod((dir / "REP.TXT").c_str(), 0600);
}

TEST(Replace, ASuccessfulRunReplacesBothFilesAndKeepsTheirModes) {
  TempDir dir;
  make_tree(dir);
  dir.write("cfg", "/E REP.TXT\r\nOUT.TXT\r\nA/FILES.BBS\r\n");
  RunResult r = run_talvo({"cfg"}, dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(dir.read("OUT.TXT"), "ONE.ZIP             1 01-01-01  one\r\n\r\n\r\n");
  EXPECT_EQ(dir.read("REP.TXT"), "GONE.ZIP               Offline  gone\r\n\r\n\r\n");
  EXPECT_EQ(mode_of(dir / "OUT.TXT"), 0640u);
  EXPECT_EQ(mode_of(dir / "REP.TXT"), 0600u);
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"A", "OUT.TXT", "REP.TXT", "cfg"}));
}

TEST(Replace, AFailedRunLeavesTheOldFilesAsTheyWere) {
  struct Case {
    std::string why;
    std::string config;
    int exit_code;
    std::string told;
  };
  const std::vector<Case> cases = {
      {"the listing cannot be created after the report was", "/E REP.TXT\r\nNODIR/OUT.TXT\r\nA/FILES.BBS\r\n", 1,
       "Unable to create output file NODIR/OUT.TXT"},
      {"the report's writes fail", "/E /dev/full\r\nOUT.TXT\r\nA/FILES.BBS\r\n", 2, "Unable to write /dev/full"},
      {"the listing's writes fail", "/E REP.TXT\r\n\\dev\\full\r\nA/FILES.BBS\r\n", 2, "Unable to write \\dev\\full"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    make_tree(dir);
    dir.write("cfg", c.config);
    RunResult r = run_talvo({"cfg"}, dir.path());
    EXPECT_EQ(r.exit_code, c.exit_code) << c.why << "\n" << r.err;
    EXPECT_NE(r.err.find(c.told), std::string::npos) << c.why << "\n" << r.err;
    EXPECT_EQ(dir.read("OUT.TXT"), kOldListing) << c.why;
    EXPECT_EQ(dir.read("REP.TXT"), kOldReport) << c.why;
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"A", "OUT.TXT", "REP.TXT", "cfg"})) << c.why;
  }
}

TEST(Replace, AReportCreatedBeforeAFailedListingIsNotLeftBehind) {
  TempDir dir;
  dir.write("cfg", "/E NEWREP.TXT\r\nNODIR/OUT.TXT\r\n");
  RunResult r = run_talvo({"cfg"}, dir.path());
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"cfg"});
}

TEST(Replace, ASymlinkedListingStaysASymlink) {
  TempDir dir;
  make_tree(dir);
  dir.write("lists/REAL.TXT", kOldListing);
  ASSERT_EQ(symlink("lists/REAL.TXT", (dir / "LINK.TXT").c_str()), 0);
  dir.write("cfg", "LINK.TXT\r\nA/FILES.BBS\r\n");
  ASSERT_EQ(run_talvo({"cfg"}, dir.path()).exit_code, 0);
  struct stat st;
  ASSERT_EQ(lstat((dir / "LINK.TXT").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(dir.read("lists/REAL.TXT"), "ONE.ZIP             1 01-01-01  one\r\n\r\n\r\n");
  EXPECT_EQ(entries(dir / "lists"), std::vector<std::string>{"REAL.TXT"});
}

// Every signal that ends a run: those that end it by default without a
// core dump (SIGPIPE aside, which the run ignores), SIGQUIT, and SIGXCPU,
// what a CPU limit (ulimit -t) sends.
TEST(Replace, ARunStoppedBySignalLeavesTheOldFilesAndNoTemporaryFile) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGPOLL, SIGXCPU,
                  SIGSTKFLT, SIGPWR, SIGRTMIN, SIGRTMIN + 5, SIGRTMAX}) {
    SCOPED_TRACE(strsignal(sig));
    TempDir dir;
    make_tree(dir);
    // Areas before and after the standard input, which the test never ends.
    dir.write("cfg", "/E REP.TXT\r\nOUT.TXT\r\nA/FILES.BBS \"First\"\r\n/I\r\nA/FILES.BBS \"Second\"\r\n");
    std::string console;
    int status = run_and_stop(dir.path(), "\"$TALVO\" cfg", sig, "Including \n", console);
    ASSERT_NE(console.find("Processing " + dir.path() + "/A/FILES.BBS\n"), std::string::npos) << console;
    ASSERT_TRUE(WIFSIGNALED(status)) << console;
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_EQ(dir.read("OUT.TXT"), kOldListing);
    EXPECT_EQ(dir.read("REP.TXT"), kOldReport);
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"A", "OUT.TXT", "REP.TXT", "cfg"}));
  }
}

}  // namespace
}  // namespace talvo::testing
