// Runs the built talvo binary on small trees made in a temporary directory.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cctype>
#include <string>
#include <vector>

#include "support/e2e.h"
#include "text/join.h"

namespace talvo::testing {
namespace {

// One listing line of a file with a short name: found (size and date), or
// offline when size is negative.
std::string entry_line(const std::string& name, std::int64_t size, const std::string& date,
                       const std::string& description) {
  if (size < 0) return name + std::string(23 - name.size(), ' ') + "Offline  " + description + "\r\n";
  std::string number = std::to_string(size);
  return name + std::string(21 - name.size() - number.size(), ' ') + number + " " + date + "  " + description + "\r\n";
}

// The worked example's tree under C:\FILES\UTIL, with C: mapped into dir.
void make_util_area(const TempDir& dir) {
  dir.write("FILES/UTIL/FILES.BBS",
            crlf("TOOLS.ZIP  Disk tools: copy, compare and verify floppy disks in a single pass with a log\n"
                 "LONGFILENAME.TXT Notes on the tools\n"
                 "GONE.ARJ   Old archive, no longer on the disk\n"));
  dir.make_file("FILES/UTIL/TOOLS.ZIP", 123456, "1994-03-07 12:00");
  dir.make_file("FILES/UTIL/LONGFILE.TXT", 2048, "1993-12-25 12:00");
}

TEST(Spine, WorkedExampleByteForByte) {
  TempDir dir;
  make_util_area(dir);
  dir.write("talvo.cfg", crlf("; the worked example\n/D Wrapped\n/O\n/E C:\\LISTS\\MISSING.TXT\n"
                              "C:\\LISTS\\ALLFILES.TXT\n/T\nC:\\FILES\\UTIL\\FILES.BBS \"Utilities\"\n/T\n"));
  dir.mkdir("LISTS");
  RunResult r = run_talvo({"--drive", "C=" + dir.path(), "talvo.cfg"}, dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string header = "\n\n---------------\n   Utilities\n---------------\n\n";
  EXPECT_EQ(dir.read("LISTS/ALLFILES.TXT"),
            crlf(header +
                 "TOOLS.ZIP      123456 07-03-94  Disk tools: copy, compare and verify floppy \n"
                 "                                disks in a single pass with a log\n"
                 "LONGFILE.TXT     2048 25-12-93  Notes on the tools\n"
                 "GONE.ARJ               Offline  Old archive, no longer on the disk\n"
                 "\nTotal of 2 files in 125504 bytes\n\n"
                 "\n\n"));
  EXPECT_EQ(dir.read("LISTS/MISSING.TXT"),
            crlf(header + "GONE.ARJ               Offline  Old archive, no longer on the disk\n\n\n"));
  EXPECT_EQ(r.err.substr(0, r.err.find("\nTALVO ")),
            "\nDescriptions: Wrapped\nInclude offline files: On\nCreating exception report C:\\LISTS\\MISSING.TXT\n"
            "Creating file list C:\\LISTS\\ALLFILES.TXT\nFile totals: On\nProcessing " +
                dir.path() + "/FILES/UTIL/FILES.BBS\nFile totals: Off\n");
  EXPECT_EQ(r.out, "");
}

TEST(Spine, StartFailures) {
  TempDir dir;
  dir.write("empty.cfg", "");
  dir.write("ctrlz.cfg", "\x1a" "OUT.TXT\r\n");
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
    std::string name = c.args.empty() ? "(none)" : c.args.front();
    EXPECT_EQ(r.exit_code, c.code) << name;
    EXPECT_EQ(r.err, c.err) << name;
    EXPECT_EQ(r.out.substr(0, c.out_start.size()), c.out_start) << name;
  }
}

TEST(Spine, WrappedExampleAndStandardOutputListing) {
  TempDir dir;
  dir.write("A/FILES.BBS",
            crlf("TOOLS.ZIP  Disk tools: copy, compare and verify floppy disks in a single pass with a log\n"));
  dir.make_file("A/TOOLS.ZIP", 1, "2001-01-05 00:00");
  // "C:" with no --drive mapping for it would be "/": map it to the tree, and
  // make the listing the standard output through its device name.
  dir.write("cfg", crlf("/D W\nC:\\dev\\stdout\nA/FILES.BBS\n"));
  RunResult r = run_talvo({"--drive", "C=/", "cfg"}, dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, crlf("TOOLS.ZIP           1 05-01-01  Disk tools: copy, compare and verify floppy \n"
                        "                                disks in a single pass with a log\n\n\n"));
}

TEST(Spine, NamesMatchWithoutRegardToCase) {
  TempDir dir;
  dir.write("Bbs/Util/files.bbs", crlf("TOOLS.ZIP tools\nreadme.TXT read me\nNone.zip missing\n"));
  dir.make_file("Bbs/Util/tools.zip", 10, "2020-02-02 10:00");
  dir.make_file("Bbs/Util/ReadMe.txt", 20, "2020-02-03 10:00");
  dir.write("cfg", crlf("/O\nOUT.TXT\nC:\\BBS\\UTIL\\FILES.BBS \"Util\"\n"));
  RunResult r = run_talvo({"--drive", "c=" + dir.path(), "cfg"}, dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The listing shows the names as the FILES.BBS wrote them.
  EXPECT_EQ(dir.read("OUT.TXT"), crlf("\n\n----------\n   Util\n----------\n\n"
                                      "TOOLS.ZIP          10 02-02-20  tools\n"
                                      "readme.TXT         20 03-02-20  read me\n"
                                      "None.zip               Offline  missing\n\n\n"));
  EXPECT_NE(r.err.find("Processing " + dir.path() + "/BBS/UTIL/FILES.BBS\n"), std::string::npos) << r.err;
}

TEST(Spine, OnlyReadableRegularFilesAreFound) {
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

// Runs of names in another case than on disk (all upper, all lower or
// mixed there), runs of names as they are, and missing names follow one
// another in an area: each is found as on its own, whichever way the run
// before it was looked up; so in an area where some files have a twin whose
// name differs only in case. On the writer's thread and on the lookup threads.
TEST(Spine, RunsOfEitherCaseAreFoundAlike) {
  TempDir dir;
  std::string config = "/O\r\nOUT.TXT\r\n";
  std::string expected;
  for (const bool with_twins : {false, true}) {
    const std::string area = with_twins ? "B" : "A";
    std::string list;
    int size = 1;
    auto entry = [&](const std::string& listed, const std::string& on_disk, int shown_size) {
      list += listed + " d\r\n";
      if (!on_disk.empty()) dir.make_file(area + "/" + on_disk, size, "2012-12-12 12:00");
      expected += entry_line(listed, shown_size > 0 ? shown_size : -1, "12-12-12", "d");
      ++size;
    };
    auto twins = [&](int n) {
      // Two files that fold alike: the one written so wins, else the first in byte order.
      std::string upper = text::join({"TWIN", std::to_string(n), ".ZIP"});
      std::string lower = text::join({"twin", std::to_string(n), ".zip"});
      dir.make_file(area + "/" + upper, 100 + n, "2012-12-12 12:00");
      dir.make_file(area + "/" + lower, 200 + n, "2012-12-12 12:00");
      for (const auto& [listed, shown] : std::vector<std::pair<std::string, int>>{
               {text::join({"Twin", std::to_string(n), ".Zip"}), 100 + n}, {lower, 200 + n}, {upper, 100 + n}}) {
        list += listed + " d\r\n";
        expected += entry_line(listed, shown, "12-12-12", "d");
      }
    };
    for (int round = 0; round < 30; ++round) {
      const int runs[] = {3, 12, 1, 9, 4};
      for (int k = 0; k < runs[round % 5]; ++k) {
        // Listed in upper case; on disk as listed, in lower case, or (now
        // and then) with only its first letter upper.
        std::string name = text::join({"R", std::to_string(round), "N", std::to_string(k), ".ZIP"});
        std::string on_disk = name;
        if (round % 2 == 0) {
          for (char& c : on_disk) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
          if (k % 4 == 3) on_disk[0] = 'R';
        }
        entry(name, on_disk, size);
        if (k == 1 && round % 3 == 0) entry(text::join({"GONE", std::to_string(round), ".ZIP"}), "", 0);
      }
      if (with_twins && round % 5 == 0) twins(round);
    }
    dir.write(area + "/FILES.BBS", list);
    config += area + "/FILES.BBS\r\n";
  }
  dir.write("cfg", config);
  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(std::string("--jobs ") + jobs);
    RunResult r = run_talvo({"--jobs", jobs, "cfg"}, dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(dir.read("OUT.TXT"), expected + "\r\n\r\n");
  }
}

// A file is found when the user running TALVO may read it, as the kernel
// decides: the owner by the owner's bits alone (even where others may read),
// anyone else by group or other bits, root by its privilege. The same on the
// writer's thread and on the lookup threads, which take an area of more than
// 256 names.
TEST(Spine, AFileIsFoundWhenItsUserMayReadIt) {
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

TEST(Spine, FilesBbsThatIsADirectoryIsUnreadable) {
  TempDir dir;
  dir.mkdir("A/FILES.BBS");
  dir.write("cfg", "OUT.TXT\nA/FILES.BBS \"A\"\n");
  RunResult r = run_talvo({"cfg"}, dir.path());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.err.find("Unable to read " + dir.path() + "/A/FILES.BBS\n"), std::string::npos) << r.err;
  EXPECT_EQ(dir.read("OUT.TXT"), crlf("\n\n"));
}

TEST(Spine, FailedWritesAreToldAndGiveExitCodeTwo) {
  TempDir dir;
  dir.write("A/FILES.BBS", crlf("X.ZIP x\n"));
  struct Case {
    std::string config;
    std::string told;
  };
  for (const Case& c : std::vector<Case>{{"\\dev\\full\nA/FILES.BBS \"A\"\n", "Unable to write \\dev\\full\n"},
                                         {"/O\n/E \\dev\\full\nOUT.TXT\nA/FILES.BBS \"A\"\n",
                                          "Unable to write \\dev\\full\n"}}) {
    dir.write("cfg", c.config);
    RunResult r = run_talvo({"cfg"}, dir.path());
    EXPECT_EQ(r.exit_code, 2) << c.config;
    std::size_t at = r.err.find(c.told);
    EXPECT_NE(at, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(c.told, at + 1), std::string::npos) << "told once: " << r.err;
    EXPECT_NE(r.err.find("\nTALVO "), std::string::npos) << "the run goes on to its end";
  }
}

TEST(Spine, DatesFollowTheLocalTimeZone) {
  TempDir dir;
  dir.write("A/FILES.BBS", crlf("X.ZIP x\nOLD.ZIP y\nFAR.ZIP z\n"));
  dir.make_file("A/X.ZIP", 1, "1999-12-31 23:30");
  dir.make_file("A/OLD.ZIP", 1, "1970-01-01 00:00");
  dir.make_file("A/FAR.ZIP", 1, "2150-06-15 12:00");
  dir.write("cfg", "OUT.TXT\nA/FILES.BBS\n");
  ASSERT_EQ(run_talvo({"cfg"}, dir.path(), "UTC").exit_code, 0);
  EXPECT_EQ(dir.read("OUT.TXT"), crlf("X.ZIP               1 31-12-99  x\nOLD.ZIP             1 01-01-70  y\n"
                                      "FAR.ZIP             1 15-06-50  z\n\n\n"));
  ASSERT_EQ(run_talvo({"cfg"}, dir.path(), "CET-1").exit_code, 0);
  EXPECT_EQ(dir.read("OUT.TXT").substr(0, 35), "X.ZIP               1 01-01-00  x\r\n");
}

}  // namespace
}  // namespace talvo::testing

namespace talvo::testing {
namespace {

// Memory does not grow with the length of a FILES.BBS: one line is held at a
// time. Lists of 10 and of 300,000 lines are listed in about the same memory.
TEST(Spine, MemoryDoesNotGrowWithTheList) {
  TempDir dir;
  auto list_of = [](int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) {
      text += text::join({"FILE", std::to_string(i), ".ZIP  A description of a file that is not on the disk at all, number "}) +
              std::to_string(i) + "\r\n";
    }
    return text;
  };
  dir.write("small/FILES.BBS", list_of(10));
  dir.write("large/FILES.BBS", list_of(300000));
  dir.write("small.cfg", "/O\n/D W\nOUT.TXT\nsmall/FILES.BBS\n");
  dir.write("large.cfg", "/O\n/D W\nOUT.TXT\nlarge/FILES.BBS\n");
  RunResult small = run_talvo({"small.cfg"}, dir.path());
  RunResult large = run_talvo({"large.cfg"}, dir.path());
  ASSERT_EQ(small.exit_code, 0);
  ASSERT_EQ(large.exit_code, 0);
  EXPECT_GT(dir.read("OUT.TXT").size(), 30u << 20);
  // Kept in memory, the list would take 30 MB more; a sanitizer's shadow
  // memory needs a wider margin than the 2 MiB of a plain build.
  const long margin_kb = kSanitized ? 8192 : 2048;
  EXPECT_LT(large.max_rss_kb, small.max_rss_kb + margin_kb) << small.max_rss_kb << " KiB for 10 lines";
}

}  // namespace
}  // namespace talvo::testing

namespace talvo::testing {
namespace {

// A FILES.BBS that is a FIFO is read to its writer's end, however slow the
// writer, and one with no writer reads as an empty list.
TEST(Spine, FifoListsAreReadToTheEnd) {
  TempDir dir;
  dir.mkdir("A");
  dir.mkdir("B");
  ASSERT_EQ(mkfifo((dir / "A/FILES.BBS").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo((dir / "B/FILES.BBS").c_str(), 0644), 0);
  dir.write("cfg", "/O\nOUT.TXT\nA/FILES.BBS \"A\"\nB/FILES.BBS \"B\"\n");
  // The writer holds the FIFO open before the run starts, so that the run
  // never finds it without a writer (which reads as an empty list) however
  // late the writer gets going.
  RunResult r = run_shell(
      "exec 3<>A/FILES.BBS; "
      "(printf 'ONE.ZIP first\\r\\n' >&3; sleep 1; printf 'TWO.ZIP second\\r\\n' >&3) & "
      "exec 3>&-; timeout 20 \"$TALVO\" cfg; code=$?; wait; exit $code",
      dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(dir.read("OUT.TXT"), crlf("\n\n-------\n   A\n-------\n\n"
                                      "ONE.ZIP                Offline  first\n"
                                      "TWO.ZIP                Offline  second\n"
                                      "\n\n-------\n   B\n-------\n\n\n\n"));
}

}  // namespace
}  // namespace talvo::testing

namespace talvo::testing {
namespace {

// A pipe whose reader has gone is a failed write like any other: told once,
// the run goes on to its end, exit code 2. A console nobody reads any more
// does not stop the run.
TEST(Spine, ClosedPipesDoNotEndTheRun) {
  TempDir dir;
  // Far more than a pipe holds (lines are cut at 255 characters, so many
  // lines): the writes fail whenever the reader goes, however fast the run.
  std::string big;
  for (int i = 0; i < 4000; ++i) big += std::string(200, 'x') + "\r\n";
  dir.write("big.txt", big);
  dir.write("A/FILES.BBS", crlf("X.ZIP x\n"));
  // The reader goes away after the listing is open and before anything is
  // written into it. TALVO includes the FIFO "gate" after opening the
  // listing; the reader holds gate's only writer from before TALVO starts,
  // so that TALVO's read waits for it however the two are scheduled, sees
  // TALVO holding gate open (the listing is open then), closes its end of
  // the pipe and then gate, and TALVO reads on.
  dir.write("stdout.cfg", crlf("C:\\dev\\stdout\n/I gate\n/I big.txt\n"));
  RunResult listing = run_shell(
      "mkfifo gate && exec 4<>gate && "
      "{ ( exec 4<&-; \"$TALVO\" --drive C=/ stdout.cfg 2>err.txt & echo $! > pid.txt; wait $!; "
      "    echo $? > code.txt ) | "
      "  { until [ -s pid.txt ] && ls -l /proc/$(cat pid.txt)/fd 2>/dev/null | grep -q '/gate$'; do sleep 0.01; done; "
      "    exec <&-; exec 4>&-; } & } && exec 4>&- && wait; cat err.txt",
      dir.path());
  EXPECT_EQ(dir.read("code.txt"), "2\n");
  EXPECT_NE(listing.out.find("Unable to write C:\\dev\\stdout\n"), std::string::npos) << listing.out;
  EXPECT_NE(listing.out.find("\nTALVO "), std::string::npos) << "the run goes on to its end";

  std::string many_lines;
  for (int i = 0; i < 20000; ++i) many_lines += "/T\r\n";
  dir.write("console.cfg", "OUT.TXT\r\n" + many_lines + "A/FILES.BBS \"A\"\r\n");
  run_shell("( \"$TALVO\" console.cfg 2>&1 >/dev/null; echo $? > code.txt ) | true", dir.path());
  EXPECT_EQ(dir.read("code.txt"), "0\n");
  EXPECT_NE(dir.read("OUT.TXT").find("   A\r\n"), std::string::npos);
}

}  // namespace
}  // namespace talvo::testing

namespace talvo::testing {
namespace {

// A listed name is looked up inside the area's directory: its backslashes are
// separators there, and a drive prefix is no more than part of the name.
TEST(Spine, ListedNamesStayInsideTheAreaDirectory) {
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

}  // namespace
}  // namespace talvo::testing
