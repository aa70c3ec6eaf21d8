// --output and --report: one configuration for every list. The listing-file
// line and the /E lines keep their meaning and their checks; the command
// line only names the files they make.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/e2e.h"

namespace talvo::testing {
namespace {

// An area of an old file, a new one and a missing one.
void make_bbs(const TempDir& dir) {
  dir.write("A/FILES.BBS", crlf("OLD.ZIP  old\nNEW.ZIP  new\nGONE.ZIP gone\n"));
  dir.make_file("A/OLD.ZIP", 10, "1995-01-01 12:00");
  dir.make_file("A/NEW.ZIP", 20, "2024-06-10 12:00");
  dir.write("ALLFILES.TXT", "the full listing");
  dir.write("MISSING.TXT", "the full report");
}

TEST(OutputOption, TheWeeklyListLeavesTheFullListingAlone) {
  TempDir dir;
  make_bbs(dir);
  dir.write("weekly.cfg", crlf("/E MISSING.TXT\nALLFILES.TXT\nA\\FILES.BBS \"A\"\n"));
  RunResult r = run_talvo({"--since", "2024-06-01", "-o", "NEWFILES.TXT", "--report", "NEWMISS.TXT", "weekly.cfg"},
                          dir.path());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("Creating exception report NEWMISS.TXT\nCreating file list NEWFILES.TXT\n"), std::string::npos)
      << r.err;
  EXPECT_EQ(dir.read("ALLFILES.TXT"), "the full listing");
  EXPECT_EQ(dir.read("MISSING.TXT"), "the full report");
  const std::string listed = dir.read("NEWFILES.TXT");
  EXPECT_NE(listed.find("NEW.ZIP"), std::string::npos) << listed;
  EXPECT_EQ(listed.find("OLD.ZIP"), std::string::npos) << listed;
  EXPECT_NE(dir.read("NEWMISS.TXT").find("GONE.ZIP"), std::string::npos);
}

// The names that --output gives go where the listing-file line's would:
// mapped alike, the standard output for an empty one, and refused alike.
TEST(OutputOption, NamesTheListingAsTheLineWould) {
  TempDir dir;
  make_bbs(dir);
  dir.mkdir("LISTS");
  dir.write("all.cfg", crlf("ALLFILES.TXT\nA\\FILES.BBS \"A\"\n"));
  dir.write("titled.cfg", crlf("ALLFILES.TXT \"All\"\nA\\FILES.BBS \"A\"\n"));
  dir.write("host.cfg", crlf("/srv/ALL.TXT\nALLFILES.TXT\nA\\FILES.BBS \"A\"\n"));
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string console;  // a line the console shows
    std::string made;     // the file made; empty: none
  };
  for (const Case& c : std::vector<Case>{
           {{"-o", "C:\\LISTS\\NEW.TXT", "--drive", "C=" + dir.path(), "all.cfg"},
            0,
            "Creating file list C:\\LISTS\\NEW.TXT\n",
            "LISTS/NEW.TXT"},
           // Matched to what is there without regard to case, as any output.
           {{"--output=lists/new.txt", "all.cfg"}, 0, "Creating file list lists/new.txt\n", "LISTS/NEW.TXT"},
           {{"-oNEW.TXT", "all.cfg"}, 0, "Creating file list NEW.TXT\n", "NEW.TXT"},
           {{"-o", "", "all.cfg"}, 0, "Creating file list \n", ""},
           // The line is still the listing-file line, with its checks.
           {{"-o", "NEW.TXT", "titled.cfg"},
            1,
            "Refusing to create ALLFILES.TXT: the listing-file line (line 1) holds a quoted title, as an area line "
            "does\n",
            ""},
           {{"-o", "NEW.TXT", "host.cfg"},
            0,
            "Line 1: /srv/ALL.TXT is read as the parameter /S, not as a host path; write C:/srv/ALL.TXT or a "
            "relative path\n",
            ""},
           // Every rule of an output holds for its name.
           {{"-o", "a/files.bbs", "all.cfg"},
            1,
            "Refusing to replace a/files.bbs: a FILES.BBS or AREA.DAT is never replaced\n",
            ""},
           {{"-o", "all.cfg", "all.cfg"}, 1, "Refusing to replace all.cfg: the run reads it\n", ""},
       }) {
    const std::string shown = c.args[0] + " " + c.args[1];
    RunResult r = run_talvo(c.args, dir.path());
    EXPECT_EQ(r.exit_code, c.code) << shown << "\n" << r.err;
    EXPECT_NE(r.err.find(c.console), std::string::npos) << shown << "\n" << r.err;
    EXPECT_EQ(dir.read("ALLFILES.TXT"), "the full listing") << shown;
    if (!c.made.empty()) {
      EXPECT_NE(dir.read(c.made).find("NEW.ZIP"), std::string::npos) << shown;
    }
    if (c.args[1].empty()) {
      EXPECT_NE(r.out.find("NEW.ZIP"), std::string::npos) << shown;
    }
  }
  EXPECT_EQ(dir.read("A/FILES.BBS"), crlf("OLD.ZIP  old\nNEW.ZIP  new\nGONE.ZIP gone\n"));
  // The /srv line made nothing but the listing that -o names.
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"A", "ALLFILES.TXT", "LISTS", "MISSING.TXT", "NEW.TXT",
                                                           "all.cfg", "host.cfg", "titled.cfg"}));
}

// The /E lines still switch the report on and off as written; each one
// that makes the report, a retry too, makes FILE; without one, --report is
// an /E line just above the listing-file line.
TEST(ReportOption, TheLinesSwitchTheReportThatItNames) {
  TempDir dir;
  make_bbs(dir);
  dir.write("B/FILES.BBS", crlf("LOST.ZIP lost\n"));
  dir.write("none.cfg", crlf("ALLFILES.TXT\nA\\FILES.BBS \"A\"\n"));
  dir.write("off.cfg", crlf("ALLFILES.TXT\n/E MISSING.TXT\nA\\FILES.BBS \"A\"\n/E\nB\\FILES.BBS \"B\"\n"));
  dir.write("late.cfg", crlf("ALLFILES.TXT\nA\\FILES.BBS \"A\"\n/E MISSING.TXT\nB\\FILES.BBS \"B\"\n"));
  struct Case {
    std::string config;
    std::string console;
    std::vector<std::string> listed;      // missing files the report lists
    std::vector<std::string> not_listed;  // and those it does not
  };
  for (const Case& c : std::vector<Case>{
           {"none.cfg", "\nCreating exception report R.TXT\nCreating file list ALLFILES.TXT\n", {"GONE.ZIP"}, {}},
           {"off.cfg",
            "Creating exception report R.TXT\nProcessing DIR/A/FILES.BBS\nException report: Off\n",
            {"GONE.ZIP"},
            {"LOST.ZIP"}},
           // An /E line below the listing-file line is one too.
           {"late.cfg", "Processing DIR/A/FILES.BBS\nCreating exception report R.TXT\n", {"LOST.ZIP"}, {"GONE.ZIP"}},
       }) {
    RunResult r = run_talvo({"--report", "R.TXT", c.config}, dir.path());
    EXPECT_EQ(r.exit_code, 0) << c.config << "\n" << r.err;
    EXPECT_NE(with_dir_shown_as_DIR(r.err, dir.path()).find(c.console), std::string::npos) << c.config << "\n"
                                                                                          << r.err;
    EXPECT_EQ(r.err.find("MISSING.TXT"), std::string::npos) << r.err;
    const std::string report = dir.read("R.TXT");
    for (const std::string& name : c.listed) EXPECT_NE(report.find(name), std::string::npos) << c.config;
    for (const std::string& name : c.not_listed) EXPECT_EQ(report.find(name), std::string::npos) << c.config;
    EXPECT_EQ(dir.read("MISSING.TXT"), "the full report") << c.config;
  }
  // Each /E line that tries again tries FILE again.
  dir.write("retry.cfg", crlf("/E NODIR\\ONE.TXT\nALLFILES.TXT\n/E\n/E NODIR\\TWO.TXT\nA\\FILES.BBS \"A\"\n"));
  RunResult retried = run_talvo({"-q", "--report", "NODIR/R.TXT", "retry.cfg"}, dir.path());
  EXPECT_EQ(retried.exit_code, 0);
  EXPECT_EQ(retried.err,
            "retry.cfg:1: Unable to create exception report NODIR/R.TXT: No such file or directory\n"
            "retry.cfg:3: Unable to create exception report NODIR/R.TXT: No such file or directory\n"
            "retry.cfg:4: Unable to create exception report NODIR/R.TXT: No such file or directory\n");
}

TEST(OutputOptions, NamedOnceEach) {
  for (const char* option : {"-o", "--report", "--json"}) {
    RunResult r = run_talvo({option, "a", option, "b", "x.cfg"}, "/");
    EXPECT_EQ(r.exit_code, 1) << option;
    EXPECT_EQ(r.err.substr(r.err.find('\n') + 1), "Try 'talvo --help' for more information.\n") << option;
    EXPECT_NE(r.err.find("given twice ('a' and 'b')"), std::string::npos) << r.err;
  }
}

// --check judges the files that --output and --report name, at the lines
// that make them, or without a line for the report that no /E line makes.
TEST(OutputOptions, CheckJudgesTheNamesGiven) {
  TempDir dir;
  make_bbs(dir);
  dir.write("weekly.cfg", crlf("/E MISSING.TXT\nALLFILES.TXT\nA\\FILES.BBS \"A\"\n"));
  dir.write("none.cfg", crlf("ALLFILES.TXT\nA\\FILES.BBS \"A\"\n"));
  RunResult r = run_talvo({"--check", "-o", "NODIR/NEW.TXT", "--report", "NEWMISS.TXT", "weekly.cfg"}, dir.path());
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(with_dir_shown_as_DIR(r.err, dir.path()),
            "weekly.cfg:1: exception report NEWMISS.TXT would be written to DIR/NEWMISS.TXT, a new file\n"
            "weekly.cfg:2: warning: listing NODIR/NEW.TXT (DIR/NODIR/NEW.TXT) cannot be created: its directory "
            "DIR/NODIR does not exist\n"
            "weekly.cfg:3: area DIR/A/FILES.BBS: 3 entries, 1 missing\n"
            "weekly.cfg: 1 areas, 3 entries, 1 missing, 1 warnings\n");
  RunResult shared = run_talvo({"--check", "--report", "allfiles.txt", "none.cfg"}, dir.path());
  EXPECT_EQ(shared.exit_code, 1);
  EXPECT_EQ(with_dir_shown_as_DIR(shared.err, dir.path()),
            "none.cfg: exception report allfiles.txt would be written to DIR/ALLFILES.TXT, replacing the file "
            "there\n"
            "none.cfg:1: listing ALLFILES.TXT would be written to DIR/ALLFILES.TXT, replacing the file there\n"
            "none.cfg:1: warning: listing ALLFILES.TXT is the exception report too\n"
            "none.cfg:2: area DIR/A/FILES.BBS: 3 entries, 1 missing\n"
            "none.cfg: 1 areas, 3 entries, 1 missing, 1 warnings\n");
  EXPECT_EQ(dir.read("ALLFILES.TXT"), "the full listing");
}

}  // namespace
}  // namespace talvo::testing
