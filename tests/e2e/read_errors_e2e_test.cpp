// Runs the built talvo binary where reading fails: a file whose reads give an
// I/O error, a piped area file whose copy cannot be made, a directory that
// cannot be read, no descriptors left. Every failure is told with its reason
// and counted; none makes a listing that looks whole. Cases that need another
// user, or a mount, run as root only.
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/area_dat_writer.h"
#include "support/e2e.h"
#include "text/join.h"

namespace talvo::testing {
namespace {

const std::string kNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups ";

// C:\BBS\AREA.DAT with the areas UTIL and GAMES, their lists naming their
// files as on disk, and MEM.* links to a file whose every read fails with an
// I/O error (the process's own memory, read at an address never mapped).
void make_bbs(const TempDir& dir) {
  dir.write("BBS/AREA.DAT", area_dat({area_fields("UTIL", "C:\\BBS\\UTIL\\", "Utilities"),
                                      area_fields("GAMES", "C:\\BBS\\GAMES\\", "Games")}));
  dir.write("BBS/UTIL/FILES.BBS", crlf("TOOL.ZIP   A handy tool\n"));
  dir.make_file("BBS/UTIL/TOOL.ZIP", 1000, "1994-03-07 12:00");
  dir.write("BBS/GAMES/FILES.BBS", crlf("CHESS.ZIP  Chess\n"));
  dir.make_file("BBS/GAMES/CHESS.ZIP", 2000, "1995-06-01 12:00");
  for (const char* link : {"MEM.CFG", "BBS/MEM.BBS", "BBS/MEM.DAT"}) {
    if (symlink("/proc/self/mem", (dir / link).c_str()) != 0) std::abort();
  }
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::size_t count_of(const std::string& text, const std::string& piece) {
  std::size_t n = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

TEST(ReadErrorsEndToEnd, AFailedReadIsToldWithItsReasonAndCounted) {
  struct Case {
    const char* config;  // after the listing-file line; "" runs MEM.CFG as the configuration
    const char* told;    // @ stands for the directory
    int exit_code;       // with --strict
  };
  const Case cases[] = {
      {"", "Unable to read MEM.CFG: Input/output error\n", 2},
      {"C:\\BBS\\MEM.BBS \"Memory\"\n", "Unable to read @/BBS/MEM.BBS: Input/output error\n", 3},
      {"/I C:\\BBS\\MEM.BBS\n", "Unable to read C:\\BBS\\MEM.BBS: Input/output error\n", 3},
      {"/B C:\\BBS\\MEM.DAT\n", "Unable to read C:\\BBS\\MEM.DAT: Input/output error\n", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    TempDir dir;
    make_bbs(dir);
    const bool whole_config = *c.config == '\0';
    dir.write("talvo.cfg", crlf(text::join({"C:\\OUT.TXT\n", c.config, "C:\\BBS\\UTIL\\FILES.BBS \"Util\"\n"})));
    RunResult r = run_talvo({"--strict", "--drive", "C=" + dir.path(), whole_config ? "MEM.CFG" : "talvo.cfg"},
                            dir.path());
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_NE(r.err.find(replace_all(c.told, "@", dir.path())), std::string::npos) << r.err;
    // The rest of the run goes on; a configuration read in part makes nothing.
    EXPECT_EQ(dir.exists("OUT.TXT"), !whole_config);
    if (!whole_config) {
      EXPECT_NE(dir.read("OUT.TXT").find("TOOL.ZIP"), std::string::npos);
    }
  }
}

TEST(ReadErrorsEndToEnd, ACheckWarnsOfTheReadsThatFail) {
  TempDir dir;
  make_bbs(dir);
  dir.write("talvo.cfg", crlf("C:\\OUT.TXT\n/I C:\\BBS\\MEM.BBS\nC:\\BBS\\MEM.BBS \"Memory\"\n"));
  RunResult r = run_talvo({"--check", "--drive", "C=" + dir.path(), "talvo.cfg"}, dir.path());
  EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
  const std::string findings = r.out + r.err;
  EXPECT_NE(findings.find("talvo.cfg:2: warning: Unable to read C:\\BBS\\MEM.BBS: Input/output error\n"),
            std::string::npos)
      << findings;
  EXPECT_NE(findings.find("talvo.cfg:3: warning: Unable to read " + dir.path() + "/BBS/MEM.BBS: Input/output error\n"),
            std::string::npos)
      << findings;
}

// Two area-file lines on one piped area file, run with TMPDIR set to what
// the command line gives.
RunResult run_piped(const TempDir& dir, const std::string& tmpdir, const std::string& as_user = "") {
  dir.write("talvo.cfg", crlf("C:\\OUT.TXT\n/B\n/B /dev/stdin\n"));
  return run_shell(text::join({"cat BBS/AREA.DAT | TMPDIR=", tmpdir, " ", as_user, "\"$TALVO\" --strict --drive C=",
                               dir.path(), " talvo.cfg"}),
                   dir.path());
}

TEST(ReadErrorsEndToEnd, APipedAreaFileIsListedByEveryAreaFileLineThatReadsIt) {
  TempDir dir;
  make_bbs(dir);
  RunResult r = run_piped(dir, dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(count_of(r.err, "Processing " + dir.path() + "/BBS/UTIL/files.bbs\n"), 2u) << r.err;
  EXPECT_EQ(count_of(r.err, "Processing " + dir.path() + "/BBS/GAMES/files.bbs\n"), 2u) << r.err;
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"BBS", "MEM.CFG", "OUT.TXT", "talvo.cfg"}));
}

TEST(ReadErrorsEndToEnd, AMissingTempDirectoryIsToldAndTheCopyGoesToTmp) {
  TempDir dir;
  make_bbs(dir);
  RunResult r = run_piped(dir, dir / "nothere");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(count_of(r.err, "TMPDIR " + dir.path() + "/nothere does not exist: spooling to /tmp\n"), 1u) << r.err;
  EXPECT_EQ(count_of(r.err, "Processing " + dir.path() + "/BBS/GAMES/files.bbs\n"), 2u) << r.err;
}

TEST(ReadErrorsEndToEnd, ACopyThatCannotBeWrittenEndsTheRunAndReplacesNothing) {
  if (!running_as_root()) GTEST_SKIP() << "needs root: runs TALVO as nobody";
  TempDir dir;
  make_bbs(dir);
  dir.write("OUT.TXT", "the old listing");
  ASSERT_EQ(chown((dir / "OUT.TXT").c_str(), 65534, 65534), 0);
  dir.mkdir("readonly");
  ASSERT_EQ(chmod((dir / "readonly").c_str(), 0555), 0);
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  RunResult r = run_piped(dir, dir / "readonly", kNobody);
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_NE(r.err.find("Unable to write " + dir.path() + "/readonly: Permission denied\n"), std::string::npos)
      << r.err;
  EXPECT_EQ(dir.read("OUT.TXT"), "the old listing");
}

// A small file system mounted for the test, unmounted however it ends.
struct SmallMount {
  explicit SmallMount(const std::string& path) : path_(path) {
    mounted = mount("tmpfs", path.c_str(), "tmpfs", 0, "size=64k") == 0;
  }
  ~SmallMount() {
    if (mounted) umount2(path_.c_str(), MNT_DETACH);
  }
  std::string path_;
  bool mounted = false;
};

TEST(ReadErrorsEndToEnd, AFullTempDirectoryEndsTheRunAndReplacesNothing) {
  if (!running_as_root()) GTEST_SKIP() << "needs root: mounts a small file system";
  TempDir dir;
  make_bbs(dir);
  // More records than the small file system holds, each naming UTIL.
  dir.write("BBS/AREA.DAT", area_dat(std::vector<AreaFields>(100, area_fields("UTIL", "C:\\BBS\\UTIL\\", "Util"))));
  dir.write("OUT.TXT", "the old listing");
  dir.mkdir("small");
  SmallMount small(dir / "small");
  if (!small.mounted) GTEST_SKIP() << "no tmpfs can be mounted here";
  RunResult r = run_piped(dir, dir / "small");
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_NE(r.err.find("Unable to write " + dir.path() + "/small: No space left on device\n"), std::string::npos)
      << r.err;
  EXPECT_EQ(dir.read("OUT.TXT"), "the old listing");
}

TEST(ReadErrorsEndToEnd, ADirectoryIsToldOnlyWhenItHadToBeReadAndCouldNotBe) {
  if (!running_as_root()) GTEST_SKIP() << "needs root: runs TALVO as nobody";
  struct Case {
    const char* list;
    int exit_code;  // with --strict
    bool told;
  };
  const Case cases[] = {
      {"TOOL.ZIP   Written as on disk\n", 0, false},
      {"tool.zip   Written in another case\n", 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    TempDir dir;
    make_bbs(dir);
    dir.write("BBS/UTIL/FILES.BBS", crlf(c.list));
    ASSERT_EQ(chmod((dir / "BBS/UTIL").c_str(), 0711), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    dir.write("talvo.cfg", crlf("C:\\OUT.TXT\nC:\\BBS\\UTIL\\FILES.BBS \"Util\"\n"));
    RunResult r = run_shell(kNobody + "\"$TALVO\" --strict --drive C=" + dir.path() + " talvo.cfg", dir.path());
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    const std::string line = "Unable to read directory " + dir.path() + "/BBS/UTIL: Permission denied\n";
    EXPECT_EQ(count_of(r.err, line), c.told ? 1u : 0u) << r.err;
  }
}

TEST(ReadErrorsEndToEnd, ADirectoryOnTheWayToAnAreaThatCannotBeReadIsTold) {
  if (!running_as_root()) GTEST_SKIP() << "needs root: runs TALVO as nobody";
  TempDir dir;
  make_bbs(dir);
  // The area's directory in another case than on disk, inside a directory
  // that may be passed but not read; its list elsewhere, found as written.
  AreaFields docs = area_fields("DOCS", "C:\\BBS\\docs\\", "Documents");
  docs.filesbbs = "C:\\LISTS\\DOCS.BBS";
  dir.write("BBS/AREA.DAT", area_dat({docs}));
  dir.write("LISTS/DOCS.BBS", crlf("README.TXT Read me\n"));
  dir.make_file("BBS/DOCS/README.TXT", 500, "1998-01-02 12:00");
  ASSERT_EQ(chmod((dir / "BBS").c_str(), 0711), 0);
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  dir.write("talvo.cfg", crlf("C:\\OUT.TXT\n/B C:\\BBS\\AREA.DAT\n"));
  RunResult r = run_shell(kNobody + "\"$TALVO\" --strict --drive C=" + dir.path() + " talvo.cfg", dir.path());
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_NE(r.err.find("Unable to read directory " + dir.path() + "/BBS/docs: Permission denied\n"), std::string::npos)
      << r.err;
}

TEST(ReadErrorsEndToEnd, RunningOutOfDescriptorsNeverListsFewerFilesUntold) {
  // The sanitizers' runtime checks memory through pipes of its own: out of
  // descriptors, it reports sound objects as broken (an "invalid vptr" in a
  // constructor), so a sanitized build cannot be run this way.
  if (kSanitized) GTEST_SKIP() << "a sanitized build needs descriptors of its own";
  TempDir dir;
  std::string config = "C:\\OUT.TXT\n";
  // Names written in another case than on disk: each area's directory must be read.
  for (int area = 0; area < 6; ++area) {
    const std::string name = "AREA" + std::to_string(area);
    std::string list;
    for (int file = 0; file < 40; ++file) {
      const std::string leaf = "FILE" + std::to_string(file) + ".ZIP";
      dir.make_file(name + "/" + leaf, 100 + file, "1995-06-01 12:00");
      list += "file" + std::to_string(file) + ".zip  A file\n";
    }
    dir.write(name + "/FILES.BBS", crlf(list));
    config += "C:\\" + name + "\\FILES.BBS \"" + name + "\"\n";
  }
  dir.write("talvo.cfg", crlf(config));
  const std::string talvo = "\"$TALVO\" --strict --drive C=" + dir.path() + " talvo.cfg";
  RunResult whole = run_shell(talvo, dir.path());
  ASSERT_EQ(whole.exit_code, 0) << whole.err;
  const std::string full = dir.read("OUT.TXT");
  ASSERT_NE(whole.err.find("6 areas, 240 files, "), std::string::npos) << whole.err;
  ASSERT_NE(whole.err.find(" 0 files missing"), std::string::npos) << whole.err;
  bool directory_told = false;
  for (int limit = 5; limit <= 24; ++limit) {
    for (const char* jobs : {"1", "4"}) {
      SCOPED_TRACE(text::join({"descriptors ", std::to_string(limit), ", --jobs ", jobs}));
      dir.write("OUT.TXT", "");
      RunResult r =
          run_shell(text::join({"ulimit -n ", std::to_string(limit), " && exec ", talvo, " --jobs ", jobs}),
                    dir.path());
      if (r.exit_code == 0) {
        EXPECT_EQ(dir.read("OUT.TXT"), full);
        EXPECT_EQ(r.err.find("Unable to"), std::string::npos) << r.err;
      } else {
        EXPECT_NE(r.err.find("Unable to"), std::string::npos) << r.err;
      }
      directory_told |= r.err.find("Unable to read directory ") != std::string::npos;
    }
  }
  // Some limit falls between opening a list and reading its directory.
  EXPECT_TRUE(directory_told);
}

}  // namespace
}  // namespace talvo::testing
