// Where an output goes when its name is not a plain file: a descriptor that
// the caller opened (written as a stream, never renamed over), a symbolic
// link to nothing yet (staged like any new file), a file system without a
// free inode, a directory with a default access list.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/e2e.h"
#include "text/join.h"

namespace talvo::testing {
namespace {

const std::string kOldReport = "old report\r\n";
const std::string kNewListing = "ONE.ZIP             1 01-01-01  one\r\n\r\n\r\n";

void make_tree(const TempDir& dir, const std::string& config) {
  dir.write("A/FILES.BBS", "ONE.ZIP one\r\nGONE.ZIP gone\r\n");
  dir.make_file("A/ONE.ZIP", 1, "2001-01-01 00:00");
  dir.write("REP.TXT", kOldReport);
  dir.write("cfg", config);
}

ino_t inode_of(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_ino;
}

// An output naming a descriptor the caller opened writes to it where it
// stands: a log appended to keeps its history and its inode. The console's
// descriptor, one that was not open, and a second output on one descriptor
// are refused.
TEST(OutputPlaces, DescriptorsTheCallerOpenedAreWrittenAsStreams) {
  struct Case {
    std::string what;
    std::string command;  // after "$TALVO"
    int exit_code;
    std::string told;  // on the console; empty: nothing refused
    int feed_in_log;   // 1: the whole feed follows the history, 0: none of it, -1: as far as it got
  };
  const std::vector<Case> cases = {
      {"the standard output appended to a log", " --json /dev/stdout cfg >>log.txt", 0, "", 1},
      {"a descriptor appended to a log", " --json /dev/fd/9 cfg 9>>log.txt", 0, "", 1},
      {"the same through /proc", " --json /proc/self/fd/9 cfg 9>>log.txt", 0, "", 1},
      {"the console", " --json /dev/stderr cfg 2>>log.txt", 1, "Refusing to write /dev/stderr: it is the console", 0},
      {"a descriptor that was not open", " --json /dev/fd/9 cfg 9>&-", 1,
       "Refusing to write /dev/fd/9: descriptor 9 was not open when TALVO started", 0},
      {"two outputs on one descriptor", " --json /dev/stdout --html /dev/fd/1 cfg >>log.txt", 1,
       "Refusing to replace /dev/fd/1: another output of this run writes it", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    make_tree(dir, "OUT.TXT\r\nA/FILES.BBS\r\n");
    dir.write("log.txt", "history\n");
    const ino_t before = inode_of(dir / "log.txt");
    RunResult r = run_shell("\"$TALVO\"" + c.command + (c.command.find("2>>") == std::string::npos ? " 2>err.txt" : ""),
                            dir.path());
    std::string console = dir.exists("err.txt") ? dir.read("err.txt") : dir.read("log.txt");
    EXPECT_EQ(r.exit_code, c.exit_code) << console;
    if (!c.told.empty()) {
      EXPECT_NE(console.find(c.told), std::string::npos) << console;
    }
    std::string log = dir.read("log.txt");
    EXPECT_EQ(log.rfind("history\n", 0), 0u) << log;
    EXPECT_EQ(inode_of(dir / "log.txt"), before);
    if (c.feed_in_log >= 0) {
      EXPECT_EQ(log.find("\"ONE.ZIP\"") != std::string::npos, c.feed_in_log == 1) << log;
    }
  }
}

// A link to nothing yet is staged like any new file: a failed or refused run
// leaves no file where it points, and two outputs that reach one new file
// through it are refused.
TEST(OutputPlaces, ALinkToNothingIsANewFile) {
  struct Case {
    std::string what;
    std::string command;
    int exit_code;
    std::string told;
    std::string made;  // what NEW.TXT holds afterwards; empty: not there
  };
  const std::vector<Case> cases = {
      {"a run that succeeds", "\"$TALVO\" cfg", 0, "Creating file list", kNewListing},
      {"a run whose report fails", "\"$TALVO\" fail.cfg", 2, "Unable to write /dev/full", ""},
      {"a run that is refused", "\"$TALVO\" --json /dev/stderr cfg", 1, "Refusing to write /dev/stderr", ""},
      {"the page reaching the listing's new file", "\"$TALVO\" --html NEW.TXT cfg", 1,
       "Refusing to replace NEW.TXT: another output of this run writes it", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    make_tree(dir, "L.TXT\r\nA/FILES.BBS\r\n");
    dir.write("fail.cfg", "/E /dev/full\r\nL.TXT\r\nA/FILES.BBS\r\n");
    ASSERT_EQ(symlink("NEW.TXT", (dir / "L.TXT").c_str()), 0);
    RunResult r = run_shell(c.command, dir.path());
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_NE(r.err.find(c.told), std::string::npos) << r.err;
    struct stat st {};
    EXPECT_EQ(lstat((dir / "L.TXT").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    if (c.made.empty()) {
      EXPECT_FALSE(dir.exists("NEW.TXT"));
    } else {
      EXPECT_EQ(dir.read("NEW.TXT"), c.made);
    }
    for (const std::string& name : entries(dir.path())) EXPECT_NE(name.rfind(".talvo-", 0), 0u) << name;
  }
}

// A new output that cannot be made (no inode left where it goes) leaves the
// outputs that exist as they were: new files are made first.
TEST(OutputPlaces, ANewOutputThatCannotBeMadeLeavesTheOldOnesAlone) {
  if (!running_as_root()) GTEST_SKIP() << "needs root: mounts a small file system in a namespace of its own";
  TempDir dir;
  make_tree(dir, "/E REP.TXT\r\nfull/NEW.TXT\r\nA/FILES.BBS\r\n");
  dir.mkdir("full");
  // The listing's directory is a file system whose every inode is taken.
  dir.write("fill.sh",
            "mount -t tmpfs -o size=1m,nr_inodes=16 talvo-test full || exit 77\n"
            "i=0; while touch full/f$i 2>/dev/null; do i=$((i+1)); done\n"
            "\"$TALVO\" cfg; echo \"exit $?\"\n"
            "ls -A full | grep -c -v '^f[0-9]*$'\n");
  RunResult r = run_shell("unshare -m sh fill.sh", dir.path());
  if (r.exit_code == 77) GTEST_SKIP() << "no tmpfs could be mounted here: " << r.err;
  EXPECT_NE(r.out.find("exit 2\n"), std::string::npos) << r.out << r.err;
  EXPECT_NE(r.err.find("Unable to replace full/NEW.TXT: No space left on device"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Unable to replace REP.TXT: another file of this run could not be replaced"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(dir.read("REP.TXT"), kOldReport);
  EXPECT_NE(r.out.find("\n0\n"), std::string::npos) << "files left in the full directory: " << r.out;
}

// A new listing in a directory with a default access list gets what any new
// file there gets, as touch makes it: the group members' right to write it
// again included.
TEST(OutputPlaces, ANewOutputTakesTheDirectorysDefaultAccessList) {
  if (system("command -v setfacl >/dev/null && command -v getfacl >/dev/null") != 0) {
    GTEST_SKIP() << "needs setfacl and getfacl (the acl package)";
  }
  TempDir dir;
  make_tree(dir, "shared/NEW.TXT\r\nA/FILES.BBS\r\n");
  dir.mkdir("shared");
  RunResult acl = run_shell("setfacl -m d:u::rwx,d:g::rwx,d:o::rx,d:u:1000:rwx,d:m::rwx shared", dir.path());
  if (acl.exit_code != 0) GTEST_SKIP() << "the file system takes no access lists: " << acl.err;
  RunResult r = run_shell("umask 077; \"$TALVO\" cfg && touch shared/TOUCHED.TXT", dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(dir.read("shared/NEW.TXT"), kNewListing);
  RunResult made = run_shell("getfacl -c shared/NEW.TXT", dir.path());
  RunResult touched = run_shell("getfacl -c shared/TOUCHED.TXT", dir.path());
  EXPECT_EQ(made.out, touched.out);
  EXPECT_NE(made.out.find("mask::rw-"), std::string::npos) << made.out;
}

}  // namespace
}  // namespace talvo::testing
