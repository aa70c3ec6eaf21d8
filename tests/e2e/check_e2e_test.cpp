// --check on real trees: every kind of finding, one per line with the
// configuration's name and line number, and nothing created or replaced.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/area_dat_writer.h"
#include "support/e2e.h"

namespace talvo::testing {
namespace {

void make_areas(const TempDir& dir) {
  // Of these three entries only GONE.ZIP is missing, since TWO.ZIP is found as two.zip. Hence the
  // "3 entries, 1 missing" that the tests expect of area A.
  dir.write("A/FILES.BBS", crlf("ONE.ZIP  one\nGONE.ZIP gone\nTWO.ZIP  two\n"));
  dir.make_file("A/ONE.ZIP", 5, "1995-01-01 12:00");
  dir.make_file("A/two.zip", 7, "1995-01-01 12:00");
  // X.ZIP gets no file, so area B counts 1 entry, 1 missing.
  dir.write("B/FILES.BBS", crlf("X.ZIP x\n"));
  dir.write("HEAD.TXT", crlf("A header\n"));
  // The old listing lets a test tell a replaced file from a new one, and its text shows whether a
  // check wrote to it.
  dir.write("OUT.TXT", "the old listing");
}

TEST(Check, EveryKindOfFinding) {
  TempDir dir;
  make_areas(dir);
  dir.write("all.cfg", crlf("; every kind of finding\n"
                            "/W 300\n"
                            "/D Fancy\n"
                            "/F UNIX 99\n"
                            "/F Amiga\n"
                            "/Quiet\n"
                            "/I HEAD.TXT\n"
                            "/srv/bbs/ALL.TXT\n"
                            "/E NODIR/MISSING.TXT\n"
                            "OUT.TXT \"All files\"\n"
                            "/I NOFILE.TXT\n"
                            "A\\FILES.BBS \"A\"\n"
                            "NONE\\FILES.BBS \"None\"\n"
                            "..\\B\\FILES.BBS \"B\"\n"
                            "Z:\\BBS\\FILES.BBS \"Z\"\n"
                            "/B NOAREA.DAT * * SYSOP\n"
                            "/B AREA.DAT * * TWIT\n"
                            "/E b\\files.bbs\n"));
  // Taken after the configuration is written, so that file is in both lists of names.
  const std::vector<std::string> before = entries(dir.path());
  RunResult r = run_talvo({"--check", "all.cfg"}, dir.path());
  // Warnings alone make the exit code 1, though the check itself ran to its end.
  EXPECT_EQ(r.exit_code, 1);
  // All findings go to the error stream; standard output stays empty.
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(with_dir_shown_as_DIR(r.err, dir.path()),
            "all.cfg:2: warning: width 300 is outside 64 to 254; 80 is used\n"
            "all.cfg:3: warning: style word 'Fancy' names no description style (Long, Hyphenated, Truncated, "
            "Wrapped)\n"
            "all.cfg:4: warning: name size 99 is outside 5 to 65; 12 is used\n"
            "all.cfg:5: warning: style word 'Amiga' names no file-name style (DOS, UNIX)\n"
            "all.cfg:6: warning: Parameter Quiet not understood\n"
            "all.cfg:7: warning: /I above the listing-file line does nothing\n"
            "all.cfg:8: warning: /srv/bbs/ALL.TXT is read as the parameter /S, not as a host path; write "
            "C:/srv/bbs/ALL.TXT or a relative path\n"
            "all.cfg:9: warning: exception report NODIR/MISSING.TXT (DIR/NODIR/MISSING.TXT) cannot be created: "
            "its directory DIR/NODIR does not exist\n"
            "all.cfg:10: warning: Refusing to create OUT.TXT: the listing-file line (line 10) holds a quoted "
            "title, as an area line does\n"
            "all.cfg:10: listing OUT.TXT would be written to DIR/OUT.TXT, replacing the file there\n"
            "all.cfg:11: warning: Unable to include NOFILE.TXT: No such file or directory\n"
            "all.cfg:12: area DIR/A/FILES.BBS: 3 entries, 1 missing\n"
            "all.cfg:13: warning: Unable to read DIR/NONE/FILES.BBS: No such file or directory\n"
            "all.cfg:14: warning: skipped: an area line cannot begin with \\ or .; write C:\\... instead\n"
            "all.cfg:15: warning: Unable to read /BBS/FILES.BBS: No such file or directory (drive Z: has no "
            "--drive mapping and stands for /)\n"
            "all.cfg:16: warning: Unable to open NOAREA.DAT: No such file or directory\n"
            "all.cfg:17: warning: Priviledge level TWIT not recognized\n"
            "all.cfg:18: exception report b\\files.bbs would be written to DIR/B/FILES.BBS, replacing the file "
            "there\n"
            "all.cfg:18: warning: exception report b\\files.bbs would replace a FILES.BBS or AREA.DAT (is the "
            "listing-file line missing?)\n"
            "all.cfg: 1 areas, 3 entries, 1 missing, 16 warnings\n");
  // Nothing created, nothing replaced.
  EXPECT_EQ(entries(dir.path()), before);
  // The names alone would not show a file overwritten in place, so the content is checked as well.
  EXPECT_EQ(dir.read("OUT.TXT"), "the old listing");
}

TEST(Check, NoOutputMayReplaceAFileTheRunReads) {
  TempDir dir;
  make_areas(dir);
  // The report is named like the included file in another letter case, the
  // listing like the configuration file through a symbolic link.
  dir.write("self.cfg", crlf("LINK.CFG\n/E head.txt\n/I HEAD.TXT\n"));
  // The listing's name differs from the configuration's, and only following the link shows that
  // both are one file.
  ASSERT_EQ(run_shell("ln -s self.cfg LINK.CFG", dir.path()).exit_code, 0);
  RunResult r = run_talvo({"--check", "self.cfg"}, dir.path());
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(with_dir_shown_as_DIR(r.err, dir.path()),
            "self.cfg:1: listing LINK.CFG would be written to DIR/LINK.CFG, replacing the file there\n"
            "self.cfg:2: exception report head.txt would be written to DIR/HEAD.TXT, replacing the file there\n"
            "self.cfg:1: warning: listing LINK.CFG would replace a file that the run reads\n"
            "self.cfg:2: warning: exception report head.txt would replace a file that the run reads\n"
            "self.cfg: 0 areas, 0 entries, 0 missing, 2 warnings\n");
  EXPECT_EQ(dir.read("HEAD.TXT"), crlf("A header\n"));
}

// What a run would refuse about its outputs, the check tells too: a report
// in the listing's file, a link that another user owns (in that user's own
// directory, no sticky one), and a file of two links in such a directory.
TEST(Check, OutputsThatARunWouldRefuse) {
  TempDir dir;
  make_areas(dir);
  // out.txt and OUT.TXT differ only in case and so are one file to a run.
  dir.write("a.cfg", crlf("OUT.TXT\n/E out.txt\n"));
  dir.write("b.cfg", crlf("OUT.TXT\n/E pub/REP.TXT\n"));
  dir.write("c.cfg", crlf("pub/ALL.TXT\n"));
  RunResult same = run_talvo({"--check", "a.cfg"}, dir.path());
  EXPECT_EQ(same.exit_code, 1);
  EXPECT_NE(same.err.find("a.cfg:2: warning: exception report out.txt is the listing too\n"), std::string::npos)
      << same.err;
  // Only root can give files to another user. The part above needs no such right and has been
  // checked by now; the skip returns from the test here.
  if (!running_as_root()) GTEST_SKIP() << "needs root: the link and the directory must belong to another user (nobody)";
  dir.mkdir("pub");
  // 65534 is the user id of nobody on common Linux systems. The warnings expected below print that
  // user's name, so the system must know the id by it.
  ASSERT_EQ(chown((dir / "pub").c_str(), 65534, 65534), 0);
  // The target is relative to pub and does not exist. Were the link followed for writing,
  // victim.txt would appear in the temporary directory.
  ASSERT_EQ(symlink("../victim.txt", (dir / "pub/REP.TXT").c_str()), 0);
  // lchown changes the owner of the link itself. chown would follow it to a target that is not
  // there and fail.
  ASSERT_EQ(lchown((dir / "pub/REP.TXT").c_str(), 65534, 65534), 0);
  dir.write("secret.txt", "root's own\n");
  // A hard link makes pub/ALL.TXT a second name of root's secret.txt. Writing to it in place would
  // change that file, which the link count of 2 gives away.
  ASSERT_EQ(link((dir / "secret.txt").c_str(), (dir / "pub/ALL.TXT").c_str()), 0);
  RunResult planted = run_talvo({"--check", "b.cfg"}, dir.path());
  EXPECT_EQ(planted.exit_code, 1);
  EXPECT_NE(planted.err.find("b.cfg:2: warning: Refusing to follow pub/REP.TXT: a symbolic link owned by nobody; "
                             "only links of the running user or root are followed\n"),
            std::string::npos)
      << planted.err;
  EXPECT_FALSE(dir.exists("victim.txt"));
  RunResult linked = run_talvo({"--check", "c.cfg"}, dir.path());
  EXPECT_EQ(linked.exit_code, 1);
  // "nobody" is the name of the directory's owner here, not a statement that the directory is
  // closed to all.
  EXPECT_NE(linked.err.find("c.cfg:1: warning: Refusing to write pub/ALL.TXT in place: a file of 2 links in a "
                            "directory that nobody can write\n"),
            std::string::npos)
      << linked.err;
  // The check must leave the file behind the second name as it was.
  EXPECT_EQ(dir.read("secret.txt"), "root's own\n");
}

// The page and the feed are judged as the listing and the report are: each
// refusal or failure that would stop a run is a warning, told without a
// line since the command line asks for them.
TEST(Check, ThePageAndTheFeedAreJudgedToo) {
  TempDir dir;
  make_areas(dir);
  // ALL.TXT does not exist, and none of the cases may create it. It is the listing that --json and
  // --atom collide with below.
  dir.write("CFG", crlf("ALL.TXT\nA\\FILES.BBS \"A\"\n"));
  struct Case {
    std::vector<std::string> options;
    std::string warning;
  };
  // The cases differ in what is on disk. A/FILES.BBS exists, also when asked for as A/files.bbs,
  // and would be replaced; B/area.dat does not exist and is refused for its name alone.
  for (const Case& c : std::vector<Case>{
           {{"--html", "nodir/p.html"},
            "CFG: warning: HTML page nodir/p.html (DIR/nodir/p.html) cannot be created: its directory DIR/nodir "
            "does not exist\n"},
           {{"--json", "ALL.TXT"}, "CFG: warning: JSON feed ALL.TXT is the listing too\n"},
           {{"--html", "A/FILES.BBS"},
            "CFG: warning: HTML page A/FILES.BBS would replace a FILES.BBS or AREA.DAT (is the listing-file line "
            "missing?)\n"},
           {{"--html", "B/area.dat"},
            "CFG: warning: HTML page B/area.dat would create a FILES.BBS or AREA.DAT, which a run refuses (is the "
            "listing-file line missing?)\n"},
           {{"--json", "CFG"}, "CFG: warning: JSON feed CFG would replace a file that the run reads\n"},
           {{"--atom", "ALL.TXT"}, "CFG: warning: Atom feed ALL.TXT is the listing too\n"},
           {{"--atom", "A/files.bbs"},
            "CFG: warning: Atom feed A/files.bbs would replace a FILES.BBS or AREA.DAT (is the listing-file line "
            "missing?)\n"},
       }) {
    std::vector<std::string> args = {"--check"};
    // The options go between --check and the configuration's name, which stays the last argument.
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("CFG");
    RunResult r = run_talvo(args, dir.path());
    EXPECT_EQ(r.exit_code, 1) << c.options[1];
    const std::string err = with_dir_shown_as_DIR(r.err, dir.path());
    // Only the one warning is searched for, as the notes on the listing and the area stand in the
    // same output.
    EXPECT_NE(err.find(c.warning), std::string::npos) << err;
  }
  EXPECT_FALSE(dir.exists("ALL.TXT"));
  EXPECT_FALSE(dir.exists("B/area.dat"));
}

TEST(Check, ACleanConfigurationAndItsAreaFile) {
  TempDir dir;
  make_areas(dir);
  // The first record gives area A by its host path, the second gives B by a DOS path that --drive
  // maps into the temporary directory. Both ways have to lead to a readable list.
  dir.write("AREA.DAT", area_dat({area_fields("A", dir / "A/", "Area A"), area_fields("B", "C:\\B\\", "Area B")}));
  dir.write("ok.cfg", crlf("/W 79\nLISTS\\ALL.TXT\n/T\nA\\FILES.BBS \"A\"\n/B AREA.DAT * * SYSOP\n"));
  // Without this directory the check would warn that the listing cannot be created, and the
  // configuration would no longer be a clean one.
  dir.mkdir("LISTS");
  RunResult r = run_talvo({"--check", "--drive", "c=" + dir.path(), "ok.cfg"}, dir.path());
  // Missing files are counted but are no warnings, so the exit code is 0 in spite of three of
  // them.
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(with_dir_shown_as_DIR(r.err, dir.path()),
            "ok.cfg:2: listing LISTS\\ALL.TXT would be written to DIR/LISTS/ALL.TXT, a new file\n"
            "ok.cfg:4: area DIR/A/FILES.BBS: 3 entries, 1 missing\n"
            "ok.cfg:5: area DIR/A/files.bbs: 3 entries, 1 missing\n"
            "ok.cfg:5: area DIR/B/files.bbs: 1 entries, 1 missing\n"
            "ok.cfg: 3 areas, 7 entries, 3 missing, 0 warnings\n");
  EXPECT_FALSE(dir.exists("LISTS/ALL.TXT"));
}

// The check judges the run that its options ask for: a new-files list
// counts only the new files, whatever other options come with it.
TEST(Check, JudgesTheRunOfItsOptions) {
  TempDir dir;
  make_areas(dir);
  // This gives two.zip a newer date than make_areas did, while ONE.ZIP stays in 1995, so a date
  // between the two separates them.
  dir.make_file("A/two.zip", 7, "2024-06-10 12:00");
  dir.write("ok.cfg", crlf("ALL.TXT\nA\\FILES.BBS \"A\"\n"));
  struct Case {
    std::vector<std::string> options;
    std::string area;
  };
  // A missing file has no date to judge and stays counted. From June 2024 on, TWO.ZIP and GONE.ZIP
  // are left, 2 entries; with --days 0 only GONE.ZIP is, 1 entry. The last case puts --since
  // behind other options to show that they do not change the count.
  for (const Case& c : std::vector<Case>{
           {{}, "ok.cfg:2: area DIR/A/FILES.BBS: 3 entries, 1 missing\n"},
           {{"--since", "2024-06-01"}, "ok.cfg:2: area DIR/A/FILES.BBS: 2 entries, 1 missing\n"},
           {{"--days", "0"}, "ok.cfg:2: area DIR/A/FILES.BBS: 1 entries, 1 missing\n"},
           {{"--full-descriptions", "--date-format", "YYYY-MM-DD", "--title", "T", "--url", "A=https://x.example/",
             "--since", "2024-06-01"},
            "ok.cfg:2: area DIR/A/FILES.BBS: 2 entries, 1 missing\n"},
       }) {
    std::vector<std::string> args = {"--check"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("ok.cfg");
    RunResult r = run_talvo(args, dir.path());
    // None of these options may cause a warning of its own, or the exit code would be 1.
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(with_dir_shown_as_DIR(r.err, dir.path()).find(c.area), std::string::npos) << r.err;
  }
  EXPECT_FALSE(dir.exists("ALL.TXT"));
}

// Slips in a list that a run lists without a word: a long name that /F DOS
// cuts to a name that is missing, and a tab where the name should end.
// A site directory that is not there is told once, not once a page.
TEST(Check, ListSlipsAndAMissingSiteDirectory) {
  TempDir dir;
  dir.write("L/FILES.BBS", crlf("VERYLONGNAME.TEXT  cut, missing, the long one there\n"
                                "SHORT.TXT          fits, found\n"
                                "GONE.TEXTFILE      cut, and not there either\n"
                                "TAB.ZIP\tits description lost\n"
                                "\"TAB\tQUOTED.ZIP\" a quoted name holds what it holds\n"));
  dir.make_file("L/VERYLONGNAME.TEXT", 1, "1995-01-01 12:00");
  dir.make_file("L/SHORT.TXT", 1, "1995-01-01 12:00");
  dir.make_file("L/TAB.ZIP", 1, "1995-01-01 12:00");
  dir.write("dos.cfg", crlf("OUT.TXT\nL\\FILES.BBS \"L\"\n"));
  // With names of up to 30 characters the first file is found under its full name.
  dir.write("unix.cfg", crlf("/F UNIX 30\nOUT.TXT\nL\\FILES.BBS \"L\"\n"));
  struct Case {
    std::vector<std::string> args;
    std::string findings;  // after the listing's line, up to the summary
  };
  for (const Case& c : std::vector<Case>{
           {{"--check", "dos.cfg"},
            "dos.cfg:2: area DIR/L/FILES.BBS: 5 entries, 3 missing\n"
            "dos.cfg:2: warning: DIR/L/FILES.BBS line 4: the name word holds a tab; a name ends at a blank\n"
            "dos.cfg:2: warning: DIR/L/FILES.BBS line 1: VERYLONG.TEX is missing, but VERYLONGNAME.TEXT is there: "
            "/F UNIX lists long names\n"
            "dos.cfg: 1 areas, 5 entries, 3 missing, 2 warnings\n"},
           // Each name looked up as its line is listed: the same findings.
           {{"--check", "--jobs", "1", "dos.cfg"},
            "dos.cfg:2: area DIR/L/FILES.BBS: 5 entries, 3 missing\n"
            "dos.cfg:2: warning: DIR/L/FILES.BBS line 4: the name word holds a tab; a name ends at a blank\n"
            "dos.cfg:2: warning: DIR/L/FILES.BBS line 1: VERYLONG.TEX is missing, but VERYLONGNAME.TEXT is there: "
            "/F UNIX lists long names\n"
            "dos.cfg: 1 areas, 5 entries, 3 missing, 2 warnings\n"},
           // Long names listed: only the tab is left to tell.
           {{"--check", "--jobs", "1", "unix.cfg"},
            "unix.cfg:3: area DIR/L/FILES.BBS: 5 entries, 3 missing\n"
            "unix.cfg:3: warning: DIR/L/FILES.BBS line 4: the name word holds a tab; a name ends at a blank\n"
            "unix.cfg: 1 areas, 5 entries, 3 missing, 1 warnings\n"},
           {{"--check", "--html-dir", "NODIR", "dos.cfg"},
            "dos.cfg:2: area DIR/L/FILES.BBS: 5 entries, 3 missing\n"
            "dos.cfg:2: warning: DIR/L/FILES.BBS line 4: the name word holds a tab; a name ends at a blank\n"
            "dos.cfg:2: warning: DIR/L/FILES.BBS line 1: VERYLONG.TEX is missing, but VERYLONGNAME.TEXT is there: "
            "/F UNIX lists long names\n"
            "dos.cfg: warning: HTML site directory NODIR (DIR/NODIR): No such file or directory; its index and 1 "
            "page cannot be created\n"
            "dos.cfg: 1 areas, 5 entries, 3 missing, 3 warnings\n"},
       }) {
    RunResult r = run_talvo(c.args, dir.path());
    // Each case has at least the warning about the tab, so none of them ends with 0.
    EXPECT_EQ(r.exit_code, 1);
    const std::string err = with_dir_shown_as_DIR(r.err, dir.path());
    // The first line, the note on where OUT.TXT would go, is cut off. The rest is compared whole,
    // so a finding told twice or one too many fails the case.
    EXPECT_EQ(err.substr(err.find('\n') + 1), c.findings) << c.args[1] << " " << c.args.back();
  }
}

TEST(Check, StartFailuresAreFindingsToo) {
  TempDir dir;
  // The second line is there to show that the check reads on after a listing that cannot be
  // created.
  dir.write("nolist.cfg", crlf("NODIR\\OUT.TXT\n/Q\n"));
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // In the last case / binds tighter than +, so the path is built first and C= is put before it.
  // Its warning begins with talvo: and not with the configuration's name, but the summary counts
  // it: 2 warnings, against 1 for the same missing configuration without --drive.
  for (const Case& c : std::vector<Case>{
           {{"--check", "none.cfg"},
            "none.cfg: warning: Configuration file none.cfg not available: No such file or directory\n"
            "none.cfg: 0 areas, 0 entries, 0 missing, 1 warnings\n"},
           // A listing that cannot be created ends a run; the check goes on.
           {{"--check", "nolist.cfg"},
            "nolist.cfg:1: warning: listing NODIR\\OUT.TXT (DIR/NODIR/OUT.TXT) cannot be created: its directory "
            "DIR/NODIR does not exist\n"
            "nolist.cfg:2: warning: Parameter Q not understood\n"
            "nolist.cfg: 0 areas, 0 entries, 0 missing, 2 warnings\n"},
           // A --drive directory that is not there counts as a warning.
           {{"--check", "--drive", "C=" + dir / "nowhere", "none.cfg"},
            "talvo: warning: --drive C=DIR/nowhere: No such file or directory\n"
            "none.cfg: warning: Configuration file none.cfg not available: No such file or directory\n"
            "none.cfg: 0 areas, 0 entries, 0 missing, 2 warnings\n"},
       }) {
    RunResult r = run_talvo(c.args, dir.path());
    EXPECT_EQ(r.exit_code, 1) << c.args.back();
    // Comparing the whole text shows that the summary line is printed even where no configuration
    // could be read.
    EXPECT_EQ(with_dir_shown_as_DIR(r.err, dir.path()), c.err);
  }
}

}  // namespace
}  // namespace talvo::testing
