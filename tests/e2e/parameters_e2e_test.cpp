// Parameter lines, end to end through the built binary.
#include <gtest/gtest.h>

#include <string>

#include "support/e2e.h"

namespace talvo::testing {
namespace {

// Lines copied by /I or // that begin with / or ; come out as plain text and are not acted on.
TEST(Parameters, IncludesInEveryForm) {
  TempDir dir;
  dir.write("head.txt", "/T is text here\n; and so is this\n\n" + std::string(300, '=') + "\nlast  ");
  // With just a blank after //, the text comes from standard input, here the piped line.
  dir.write("cfg", crlf("OUT.TXT\n/I head.txt\n//head.txt\n// \n/I nothere.txt\n/T\n"));
  RunResult r = run_talvo({"cfg"}, dir.path(), "UTC", "piped line\r\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // A line is cut at 255 characters, so 45 of the 300 signs are lost. Blank lines and trailing
  // blanks stay, and the last line gains the line end it lacked.
  const std::string head = "/T is text here\n; and so is this\n\n" + std::string(255, '=') + "\nlast  \n";
  EXPECT_EQ(dir.read("OUT.TXT"),
            crlf(head + head + "piped line\n" + "\nGrand total of 0 files in 0 bytes\n\n\n\n"));
  // A failed include is told and the run goes on: the /T after it still takes effect and the exit
  // code is 0.
  EXPECT_NE(r.err.find("Including head.txt\nIncluding head.txt\nIncluding \nUnable to include nothere.txt\n"
                       "File totals: On\n"),
            std::string::npos)
      << r.err;
}

TEST(Parameters, ReportWithOfflineEntriesAndCollapsedBlankLines) {
  TempDir dir;
  dir.write("A/FILES.BBS", crlf("Intro line\n\n\n\nHERE.ZIP found\nGONE.ZIP missing\n\n\nEnd\n"));
  dir.make_file("A/HERE.ZIP", 9, "2003-03-03 03:03");
  dir.write("cfg", crlf("/A\n/E REPORT.TXT\nOUT.TXT\n/\"Literal into both\"\nA/FILES.BBS \"Area\"\n"));
  RunResult r = run_talvo({"cfg"}, dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string header = "\n\n----------\n   Area\n----------\n\n";
  // Offline is off: the missing file reaches the report only.
  EXPECT_EQ(dir.read("OUT.TXT"), crlf("Literal into both\n" + header +
                                      "Intro line\n\n\n\nHERE.ZIP            9 03-03-03  found\n\n\nEnd\n\n\n"));
  // Each run of blank lines shrinks to one here, three before GONE.ZIP and two after it, while the
  // listing keeps them all. HERE.ZIP was found, so the report leaves it out.
  EXPECT_EQ(dir.read("REPORT.TXT"),
            crlf("Literal into both\n" + header + "Intro line\n\nGONE.ZIP               Offline  missing\n\nEnd\n\n\n"));
}

// /S writes the grand total where it stands without resetting it, so the second repeats the 100
// bytes. The total that /T brings at the end is then left out.
TEST(Parameters, TwoGrandTotalsAndNoneAtTheEnd) {
  TempDir dir;
  dir.write("A/FILES.BBS", crlf("ONE.ZIP\n"));
  dir.make_file("A/ONE.ZIP", 100, "2000-01-01 12:00");
  dir.write("cfg", crlf("/T\nOUT.TXT\nA/FILES.BBS\n/S\n/S\n"));
  ASSERT_EQ(run_talvo({"cfg"}, dir.path()).exit_code, 0);
  EXPECT_EQ(dir.read("OUT.TXT"), crlf("ONE.ZIP           100 01-01-00  \n\nTotal of 1 files in 100 bytes\n\n"
                                      "\nGrand total of 1 files in 100 bytes\n\n"
                                      "\nGrand total of 1 files in 100 bytes\n\n\n\n"));
}

TEST(Parameters, WritingLinesBeforeTheListingLineWriteNothing) {
  TempDir dir;
  // The file exists, so its text stays out of the listing because of the order of the lines, not a
  // failed include.
  dir.write("head.txt", "header\r\n");
  dir.write("cfg", crlf("/\"too early\"\n/I head.txt\n//head.txt\n/S\n/B AREA.DAT\n/W 100\nOUT.TXT\n"));
  RunResult r = run_talvo({"cfg"}, dir.path());
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(dir.read("OUT.TXT"), crlf("\n\n"));
  // Comparing all the text before the TALVO line shows that the early /B says nothing, though
  // there is no AREA.DAT, while /W takes effect.
  EXPECT_EQ(r.err.substr(0, r.err.find("\nTALVO ")), "\nFile width: 100\nCreating file list OUT.TXT\n");
}

TEST(Parameters, LayoutLinesChangeOnlyTheAreasAfterThem) {
  TempDir dir;
  const std::string entry = "LONGNAME-OF-A-FILE.TXT  one two three four five six seven eight nine ten eleven\r\n";
  dir.write("A/FILES.BBS", entry);
  dir.write("B/FILES.BBS", entry);
  dir.make_file("A/LONGNAME.TXT", 1, "2000-01-01 12:00");  // looked up under its DOS name
  dir.make_file("B/LONGNAME-OF-A-FILE.TXT", 1, "2000-01-01 12:00");
  dir.write("cfg", crlf("/D H\nOUT.TXT\nA/FILES.BBS\n/F UNIX 25\n/W 90\n/D Truncated\nB/FILES.BBS\n"));
  ASSERT_EQ(run_talvo({"cfg"}, dir.path()).exit_code, 0);
  // Name, size and date take 32 columns in the first area, leaving 48 of 80: 47 characters and the
  // hyphen, with the rest indented by 32. In the second, the 25-column name makes that 45, so a
  // width of 90 leaves 45 characters, the last being the blank after "nine".
  EXPECT_EQ(dir.read("OUT.TXT"),
            crlf("LONGNAME.TXT        1 01-01-00  one two three four five six seven eight nine te-\n"
                 "                                n eleven\n"
                 "LONGNAME-OF-A-FILE.TXT           1 01-01-00  one two three four five six seven eight nine \n\n\n"));
}

}  // namespace
}  // namespace talvo::testing
