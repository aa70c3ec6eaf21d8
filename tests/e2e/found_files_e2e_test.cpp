// Which listed names count as found: readable regular files inside the area.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "support/e2e.h"

namespace talvo::testing {
namespace {

TEST(FoundFiles, OnlyReadableRegularFilesAreFound) {
  TempDir dir;
  dir.write("A/FILES.BBS", crlf("FIFO.DAT a fifo\nSUBDIR.D a directory\nLINK.ZIP a link\nDANGLE.ZIP dangling\n"
                                "LOOP.ZIP loop\nREAL.ZIP real\n"));
  ASSERT_EQ(mkfifo((dir / "A/FIFO.DAT").c_str(), 0644), 0);
  dir.mkdir("A/SUBDIR.D");
  dir.make_file("A/REAL.ZIP", 3, "2010-10-10 10:00");
  ASSERT_EQ(symlink("REAL.ZIP", (dir / "A/LINK.ZIP").c_str()), 0);
  ASSERT_EQ(symlink("NOWHERE", (dir / "A/DANGLE.ZIP").c_str()), 0);
  ASSERT_EQ(symlink("LOOP.ZIP", (dir / "A/LOOP.ZIP").c_str()), 0);
  dir.write("cfg", "/O\nOUT.TXT\nA/FILES.BBS\n");  // LF-only configuration file
  RunResult r = run_talvo({"cfg"}, dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(dir.read("OUT.TXT"), crlf("FIFO.DAT               Offline  a fifo\n"
                                      "SUBDIR.D               Offline  a directory\n"
                                      "LINK.ZIP            3 10-10-10  a link\n"
                                      "DANGLE.ZIP             Offline  dangling\n"
                                      "LOOP.ZIP               Offline  loop\n"
                                      "REAL.ZIP            3 10-10-10  real\n\n\n"));
}

// A listed name is looked up inside the area's directory: its backslashes are
// separators there, and a drive prefix is no more than part of the name.
TEST(FoundFiles, ListedNamesStayInsideTheAreaDirectory) {
  TempDir dir;
  dir.write("A/FILES.BBS", crlf("SUB\\INNER.ZIP inner\nC:OUTER.ZIP drive\nC:\\ROOT.ZIP rooted\n"));
  dir.make_file("A/SUB/INNER.ZIP", 4, "2011-11-11 11:00");
  dir.make_file("A/C:OUTER.ZIP", 5, "2012-12-12 12:00");
  dir.make_file("ROOT.ZIP", 6, "2013-01-13 13:00");  // what C:\ROOT.ZIP would be on its own
  dir.write("cfg", crlf("/F UNIX 20\n/O\nOUT.TXT\nA/FILES.BBS\n"));
  RunResult r = run_talvo({"--drive", "C=" + dir.path(), "cfg"}, dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(dir.read("OUT.TXT"), crlf("SUB\\INNER.ZIP               4 11-11-11  inner\n"
                                      "C:OUTER.ZIP                 5 12-12-12  drive\n"
                                      "C:\\ROOT.ZIP                    Offline  rooted\n\n\n"));
}

TEST(FoundFiles, FilesBbsThatIsADirectoryIsUnreadable) {
  TempDir dir;
  dir.mkdir("A/FILES.BBS");
  dir.write("cfg", "OUT.TXT\nA/FILES.BBS \"A\"\n");
  RunResult r = run_talvo({"cfg"}, dir.path());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.err.find("Unable to read " + dir.path() + "/A/FILES.BBS\n"), std::string::npos) << r.err;
  EXPECT_EQ(dir.read("OUT.TXT"), crlf("\n\n"));
}

}  // namespace
}  // namespace talvo::testing
