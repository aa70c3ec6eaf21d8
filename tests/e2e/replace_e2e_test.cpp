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

// Runs talvo in dir with a standard input that the test holds open, so that a
// configuration line that includes the standard input keeps the run waiting
// halfway; sends sig once the console shows wait_for. Gives the wait status.
int run_and_stop(const std::string& dir, int sig, const std::string& wait_for, std::string& console) {
  int in[2], err[2];
  if (pipe(in) != 0 || pipe(err) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(err[1], 2);
    for (int fd : {in[0], in[1], err[0], err[1]}) close(fd);
    if (chdir(dir.c_str()) != 0) _exit(126);
    // A signal the test runner ignores would be ignored by the run as well.
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) signal(s, SIG_DFL);
    setenv("TZ", "UTC", 1);
    execl(TALVO_BINARY, TALVO_BINARY, "cfg", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(err[1]);
  // Until the line shows, or 20 seconds without a word from the run.
  while (console.find(wait_for) == std::string::npos) {
    pollfd p{err[0], POLLIN, 0};
    if (poll(&p, 1, 20000) <= 0) break;
    char buf[4096];
    ssize_t n = read(err[0], buf, sizeof buf);
    if (n <= 0) break;
    console.append(buf, static_cast<std::size_t>(n));
  }
  kill(pid, sig);
  int status = 0;
  waitpid(pid, &status, 0);
  close(in[1]);
  close(err[0]);
  return status;
}

TEST(Replace, ARunStoppedBySignalLeavesTheOldFilesAndNoTemporaryFile) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    TempDir dir;
    make_tree(dir);
    // Areas before and after the standard input, which the test never ends.
    dir.write("cfg", "/E REP.TXT\r\nOUT.TXT\r\nA/FILES.BBS \"First\"\r\n/I\r\nA/FILES.BBS \"Second\"\r\n");
    std::string console;
    int status = run_and_stop(dir.path(), sig, "Including \n", console);
    ASSERT_NE(console.find("Processing " + dir.path() + "/A/FILES.BBS\n"), std::string::npos) << console;
    ASSERT_TRUE(WIFSIGNALED(status)) << "signal " << sig << ": " << console;
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_EQ(dir.read("OUT.TXT"), kOldListing) << "signal " << sig;
    EXPECT_EQ(dir.read("REP.TXT"), kOldReport) << "signal " << sig;
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"A", "OUT.TXT", "REP.TXT", "cfg"})) << "signal " << sig;
  }
}

}  // namespace
}  // namespace talvo::testing
