// The worked example, wrapped descriptions, and a listing on the standard output.
#include <gtest/gtest.h>

#include <string>

#include "support/e2e.h"

namespace talvo::testing {
namespace {

// The worked example's tree under C:\FILES\UTIL, with C: mapped into dir.
void make_util_area(const TempDir& dir) {
  // The list says LONGFILENAME.TXT while the disk has LONGFILE.TXT: the entry is found under its
  // name cut to eight characters, and listed so. GONE.ARJ is never created.
  dir.write("FILES/UTIL/FILES.BBS",
            crlf("TOOLS.ZIP  Disk tools: copy, compare and verify floppy disks in a single pass with a log\n"
                 "LONGFILENAME.TXT Notes on the tools\n"
                 "GONE.ARJ   Old archive, no longer on the disk\n"));
  dir.make_file("FILES/UTIL/TOOLS.ZIP", 123456, "1994-03-07 12:00");
  dir.make_file("FILES/UTIL/LONGFILE.TXT", 2048, "1993-12-25 12:00");
}

TEST(WorkedExample, WorkedExampleByteForByte) {
  TempDir dir;
  make_util_area(dir);
  // /T is a switch that each use turns over: the first turns totals on for the Utilities area, the
  // second off again, as the console text below shows.
  dir.write("talvo.cfg", crlf("; the worked example\n/D Wrapped\n/O\n/E C:\\LISTS\\MISSING.TXT\n"
                              "C:\\LISTS\\ALLFILES.TXT\n/T\nC:\\FILES\\UTIL\\FILES.BBS \"Utilities\"\n/T\n"));
  dir.mkdir("LISTS");
  // The mapping puts C:\FILES and C:\LISTS beneath dir, so the backslash paths of the
  // configuration reach the tree made above.
  RunResult r = run_talvo({"--drive", "C=" + dir.path(), "talvo.cfg"}, dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string header = "\n\n---------------\n   Utilities\n---------------\n\n";
  // Only files that are present count in the total: 123456 + 2048 = 125504 bytes in 2 files,
  // without GONE.ARJ. Continuation lines are indented by 32, the columns before a description: 12
  // + 9 for name and size, a blank, 8 for the date and two blanks.
  EXPECT_EQ(dir.read("LISTS/ALLFILES.TXT"),
            crlf(header +
                 "TOOLS.ZIP      123456 07-03-94  Disk tools: copy, compare and verify floppy \n"
                 "                                disks in a single pass with a log\n"
                 "LONGFILE.TXT     2048 25-12-93  Notes on the tools\n"
                 "GONE.ARJ               Offline  Old archive, no longer on the disk\n"
                 "\nTotal of 2 files in 125504 bytes\n\n"
                 "\n\n"));
  // The report repeats the area's header but has only the missing entry, and no total.
  EXPECT_EQ(dir.read("LISTS/MISSING.TXT"),
            crlf(header + "GONE.ARJ               Offline  Old archive, no longer on the disk\n\n\n"));
  // Compares just what comes before the closing TALVO banner.
  EXPECT_EQ(r.err.substr(0, r.err.find("\nTALVO ")),
            "\nDescriptions: Wrapped\nInclude offline files: On\nCreating exception report C:\\LISTS\\MISSING.TXT\n"
            "Creating file list C:\\LISTS\\ALLFILES.TXT\nFile totals: On\nProcessing " +
                dir.path() + "/FILES/UTIL/FILES.BBS\nFile totals: Off\n");
  EXPECT_EQ(r.out, "");
}

TEST(WorkedExample, WrappedExampleAndStandardOutputListing) {
  TempDir dir;
  dir.write("A/FILES.BBS",
            crlf("TOOLS.ZIP  Disk tools: copy, compare and verify floppy disks in a single pass with a log\n"));
  dir.make_file("A/TOOLS.ZIP", 1, "2001-01-05 00:00");
  // "C:" with no --drive mapping for it would be "/": map it to the tree, and
  // make the listing the standard output through its device name.
  dir.write("cfg", crlf("/D W\nC:\\dev\\stdout\nA/FILES.BBS\n"));
  // With C: at the root, C:\dev\stdout becomes /dev/stdout, so the listing arrives in r.out.
  RunResult r = run_talvo({"--drive", "C=/", "cfg"}, dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, crlf("TOOLS.ZIP           1 05-01-01  Disk tools: copy, compare and verify floppy \n"
                        "                                disks in a single pass with a log\n\n\n"));
}

}  // namespace
}  // namespace talvo::testing
