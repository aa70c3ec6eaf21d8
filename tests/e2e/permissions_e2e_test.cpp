// A listed file is found as the kernel lets the running user read it.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/e2e.h"
#include "support/entry_line.h"
#include "text/join.h"

namespace talvo::testing {
namespace {

// A file is found when the user running TALVO may read it, as the kernel
// decides: the owner by the owner's bits alone (even where others may read),
// anyone else by group or other bits, root by its privilege. The same on the
// writer's thread and on the lookup threads, which take an area of more than
// 256 names.
TEST(Permissions, AFileIsFoundWhenItsUserMayReadIt) {
  if (!running_as_root()) GTEST_SKIP() << "needs root: gives the files to other users and runs TALVO as nobody";
  struct File {
    std::string name;
    uid_t owner;
    gid_t group;
    mode_t mode;
  };
  const std::vector<File> files = {
      {"MINE.ZIP", 65534, 65534, 0400},  {"MINEOFF.ZIP", 65534, 65534, 0044}, {"ROOTS.ZIP", 0, 0, 0604},
      {"ROOTSOFF.ZIP", 0, 0, 0640},      {"SHARED.ZIP", 0, 4242, 0040},       {"NOBITS.ZIP", 65534, 65534, 0},
  };
  struct Case {
    std::string user;
    std::string prefix;
    std::vector<std::string> found;
  };
  const std::vector<Case> cases = {
      {"nobody", "setpriv --reuid=65534 --regid=65534 --clear-groups ", {"MINE.ZIP", "ROOTS.ZIP"}},
      {"nobody in group 4242", "setpriv --reuid=65534 --regid=65534 --groups=4242 ",
       {"MINE.ZIP", "ROOTS.ZIP", "SHARED.ZIP"}},
      {"root", "", {"MINE.ZIP", "MINEOFF.ZIP", "ROOTS.ZIP", "ROOTSOFF.ZIP", "SHARED.ZIP", "NOBITS.ZIP"}},
  };
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  std::string list;
  std::string padding;
  for (int i = 0; i < 300; ++i) {
    std::string name = text::join({"PAD", std::to_string(1000 + i), ".ZIP"});
    list += name + " pad\r\n";
    padding += entry_line(name, -1, "", "pad");
  }
  for (const File& f : files) list += f.name + " " + f.name + "\r\n";
  dir.write("A/FILES.BBS", list);
  for (const File& f : files) {
    dir.make_file("A/" + f.name, 5, "2011-11-11 11:00");
    ASSERT_EQ(chown((dir / ("A/" + f.name)).c_str(), f.owner, f.group), 0);
    ASSERT_EQ(chmod((dir / ("A/" + f.name)).c_str(), f.mode), 0);
  }
  dir.mkdir("L");
  ASSERT_EQ(chmod((dir / "L").c_str(), 0777), 0);
  dir.write("cfg", "/O\r\nL/OUT.TXT\r\nA/FILES.BBS\r\n");
  for (const Case& c : cases) {
    std::string expected = padding;
    for (const File& f : files) {
      bool found = std::find(c.found.begin(), c.found.end(), f.name) != c.found.end();
      expected += entry_line(f.name, found ? 5 : -1, "11-11-11", f.name);
    }
    expected += "\r\n\r\n";
    for (const char* jobs : {"1", "2"}) {
      SCOPED_TRACE(c.user + ", --jobs " + jobs);
      RunResult r = run_shell(c.prefix + "\"$TALVO\" --jobs " + jobs + " cfg", dir.path());
      ASSERT_EQ(r.exit_code, 0) << r.err;
      EXPECT_EQ(dir.read("L/OUT.TXT"), expected);
    }
  }
}

}  // namespace
}  // namespace talvo::testing
