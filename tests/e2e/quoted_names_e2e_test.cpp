// Long names in double quotes in a FILES.BBS: shown, looked up, counted and
// told by the built talvo binary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/area_dat_writer.h"
#include "support/e2e.h"
#include "text/join.h"

namespace talvo::testing {
namespace {

// The files of area A, all last written on 1 February 1995.
void make_files(const TempDir& dir) {
  dir.make_file("A/Long name with blanks.zip", 1234, "1995-02-01 12:00");
  dir.make_file("A/CODE_OF_CONDUCT.md", 77, "1995-02-01 12:00");
  dir.make_file("A/README", 5, "1995-02-01 12:00");
  dir.make_file("A/a;b c.txt", 9, "1995-02-01 12:00");
  dir.make_file("A/SUB/b.zip", 3, "1995-02-01 12:00");
  dir.make_file("A/_config.yml", 11, "1995-02-01 12:00");
  dir.mkdir("A/.github");
}

// A list as such lists come: CRLF, and no line end after the last line.
std::string list_of(const std::vector<std::string>& lines) {
  std::string list;
  for (const std::string& line : lines) list += (list.empty() ? "" : "\r\n") + line;
  return list;
}

TEST(QuotedNames, AreShownCutToTheNameColumnAndLookedUpInFull) {
  struct Case {
    std::string style;  // a /F line, or none
    std::string line;
    std::string shown;  // the listing's line for it
    std::string total;  // what the area's total counts
  };
  const std::string date = "01-02-95  ";
  for (const Case& c : std::vector<Case>{
           // Under DOS names the quoted name stays whole: CODE_OF_CONDUCT.md,
           // unquoted, would be looked up as CODE_OF_.md.
           {"", "\"Long name with blanks.zip\"  Blanks in the name",
            text::join({"Long name wi", "     1234 ", date, "Blanks in the name"}), "1 files in 1234"},
           {"", "\"CODE_OF_CONDUCT.md\"  Conduct", text::join({"CODE_OF_COND", "       77 ", date, "Conduct"}),
            "1 files in 77"},
           {"/F UNIX 30", "\"Long name with blanks.zip\"   Blanks",
            text::join({"Long name with blanks.zip     ", "     1234 ", date, "Blanks"}), "1 files in 1234"},
           {"/F DOS", "\"README\"  No dot needed", text::join({"README      ", "        5 ", date, "No dot needed"}),
            "1 files in 5"},
           {"", "\"code_of_conduct.MD\" Any case", text::join({"code_of_cond", "       77 ", date, "Any case"}),
            "1 files in 77"},
           // A ';' and a blank belong to the name; a ';' after it starts a note.
           {"", "\"a;b c.txt\";a note", text::join({"a;b c.txt   ", "        9 ", date}), "1 files in 9"},
           {"", "\"_config.yml\"    ; a note", text::join({"_config.yml ", "       11 ", date}), "1 files in 11"},
           {"", "\"README\"", text::join({"README      ", "        5 ", date}), "1 files in 5"},
           {"", "\"README\"right after", text::join({"README      ", "        5 ", date, "right after"}),
            "1 files in 5"},
           // A directory and a file not there are missing, shown offline.
           {"", "\".github\"  Settings", ".github                Offline  Settings", "0 files in 0"},
           {"", "\"Not here at all.zip\"  Gone", "Not here at            Offline  Gone", "0 files in 0"},
       }) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    make_files(dir);
    dir.write("A/FILES.BBS", list_of({"Files of A", c.line}));
    dir.write("cfg", crlf(text::join({c.style, "\n/O\n/T\nOUT.TXT\nA/FILES.BBS\n"})));
    RunResult r = run_talvo({"cfg"}, dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(dir.read("OUT.TXT"), crlf(text::join({c.shown, "\n\nTotal of ", c.total, " bytes\n\n\nGrand total of ",
                                                    c.total, " bytes\n\n\n\n"})));
  }
}

// What no entry is: a line copied with /A (and /O shows no offline entry
// for it), counted nowhere, though a file or directory of that name is there.
TEST(QuotedNames, LinesThatNameNoFileAreOtherLines) {
  struct Case {
    std::string line;
    bool unclosed;  // --check warns of it
  };
  for (const Case& c : std::vector<Case>{
           {"\"\"  An empty name", false},
           {"\"SUB/b.zip\"  A slash", false},
           {"\"SUB\\b.zip\"  A backslash", false},
           {"\".\"  The directory itself", false},
           {"\"..\"  Its parent", false},
           {"\"Long name with blanks.zip  No closing quote", true},
           {"\"", true},
       }) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    make_files(dir);
    dir.write("A/FILES.BBS", list_of({"Files of A", c.line, "README.  after it"}));
    dir.write("cfg", crlf("/A\n/O\n/T\nOUT.TXT\nA/FILES.BBS\n"));
    RunResult check = run_talvo({"--check", "cfg"}, dir.path());
    const std::string warning = c.unclosed ? "cfg:5: warning: DIR/A/FILES.BBS line 2: a quoted name without its "
                                             "closing quote\n"
                                           : "";
    EXPECT_EQ(check.exit_code, c.unclosed ? 1 : 0);
    EXPECT_EQ(with_dir_shown_as_DIR(check.err, dir.path()),
              text::join({"cfg:4: listing OUT.TXT would be written to DIR/OUT.TXT, a new file\n"
                          "cfg:5: area DIR/A/FILES.BBS: 1 entries, 1 missing\n",
                          warning, "cfg: 1 areas, 1 entries, 1 missing, ", c.unclosed ? "1" : "0", " warnings\n"}));

    RunResult r = run_talvo({"cfg"}, dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(dir.read("OUT.TXT"), crlf(text::join({"Files of A\n", c.line,
                                                    "\nREADME.                Offline  after it\n"
                                                    "\nTotal of 0 files in 0 bytes\n\n\n"
                                                    "Grand total of 0 files in 0 bytes\n\n\n\n"})));
  }
}

// Each unclosed quote is told with its own line of its own list, at the
// configuration line that listed the area: an area line or a /B line. The
// run itself lists such a line as any other and says nothing of it.
TEST(QuotedNames, UnclosedQuotesAreToldAtTheirListAndLine) {
  TempDir dir;
  make_files(dir);
  dir.write("A/FILES.BBS",
            list_of({"\"README  one", "README.  x", "\"_config.yml\" fine", "\"CODE_OF_CONDUCT.md two"}));
  dir.write("B/FILES.BBS", crlf("\"Three\n"));
  dir.write("AREA.DAT", area_dat({area_fields("B", dir / "B/", "Area B")}));
  dir.write("cfg", crlf("OUT.TXT\nA/FILES.BBS\n/B AREA.DAT * * SYSOP\n"));

  RunResult check = run_talvo({"--check", "cfg"}, dir.path());
  EXPECT_EQ(check.exit_code, 1);
  EXPECT_EQ(with_dir_shown_as_DIR(check.err, dir.path()),
            "cfg:1: listing OUT.TXT would be written to DIR/OUT.TXT, a new file\n"
            "cfg:2: area DIR/A/FILES.BBS: 2 entries, 1 missing\n"
            "cfg:2: warning: DIR/A/FILES.BBS line 1: a quoted name without its closing quote\n"
            "cfg:2: warning: DIR/A/FILES.BBS line 4: a quoted name without its closing quote\n"
            "cfg:3: area DIR/B/files.bbs: 0 entries, 0 missing\n"
            // A list whose one line is an unclosed quote names no file.
            "cfg:3: warning: No line of DIR/B/files.bbs names a file\n"
            "cfg:3: warning: DIR/B/files.bbs line 1: a quoted name without its closing quote\n"
            "cfg: 2 areas, 2 entries, 1 missing, 4 warnings\n");

  RunResult run = run_talvo({"cfg"}, dir.path());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err.find("quote"), std::string::npos) << run.err;
  RunResult quiet = run_talvo({"--quiet", "cfg"}, dir.path());
  EXPECT_EQ(quiet.exit_code, 0);
  EXPECT_EQ(with_dir_shown_as_DIR(quiet.err, dir.path()), "cfg:3: No line of DIR/B/files.bbs names a file\n");
}

// A list of nothing but unclosed quotes is remembered by its count and its
// first hundred lines, however long it is, on one lookup thread or on many.
TEST(QuotedNames, OnlyTheFirstHundredUnclosedQuotesAreToldWithTheirCount) {
  TempDir dir;
  make_files(dir);
  std::string list;
  for (int line = 1; line <= 250; ++line) list += line % 50 == 0 ? "ONE.ZIP  One\n" : "\"\n";
  dir.write("A/FILES.BBS", crlf(list));
  dir.write("cfg", crlf("OUT.TXT\nA/FILES.BBS\n"));
  std::string expected;
  for (int line = 1, told = 0; told < 100; ++line) {
    if (line % 50 == 0) continue;
    expected += "cfg:2: warning: DIR/A/FILES.BBS line " + std::to_string(line) +
                ": a quoted name without its closing quote\n";
    ++told;
  }
  expected += "cfg:2: warning: DIR/A/FILES.BBS: 245 lines with a quoted name without its closing quote; the first "
              "100 are told\n";
  for (const char* jobs : {"1", "4"}) {
    SCOPED_TRACE(jobs);
    RunResult check = run_talvo({"--check", "--jobs", jobs, "cfg"}, dir.path());
    EXPECT_EQ(check.exit_code, 1);
    const std::string findings = with_dir_shown_as_DIR(check.err, dir.path());
    const std::size_t from = findings.find("cfg:2: warning: ");
    ASSERT_NE(from, std::string::npos) << findings;
    EXPECT_EQ(findings.substr(from, findings.find("cfg: 1 areas") - from), expected);
  }
}

// The page and the feed name the file as the listing does, without quotes
// and not cut to the name column.
TEST(QuotedNames, ThePageAndTheFeedShowTheNameWithoutQuotes) {
  TempDir dir;
  make_files(dir);
  dir.write("A/FILES.BBS", list_of({"\"Long name with blanks.zip\"  Blanks", "\"Gone away.zip\"  Gone"}));
  dir.write("cfg", crlf("/O\nOUT.TXT\nA/FILES.BBS \"A\"\n"));
  RunResult r = run_talvo({"--json", "feed.json", "--html", "page.html", "cfg"}, dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;

  RunResult feed = run_shell(
      "jq -j '[.catalogue[0].entries[] | .name + \"|\" + (.description | join(\" \"))] | join(\",\")' feed.json",
      dir.path());
  EXPECT_EQ(feed.exit_code, 0) << feed.err;
  EXPECT_EQ(feed.out, "Long name with blanks.zip|Blanks,Gone away.zip|Gone");

  const std::string page = dir.read("page.html");
  EXPECT_NE(page.find("<td class=\"name\">Long name with blanks.zip</td>"), std::string::npos) << page;
  EXPECT_NE(page.find("<td class=\"name\">Gone away.zip</td>"), std::string::npos) << page;
  EXPECT_EQ(page.find("&quot;Long"), std::string::npos);
  EXPECT_EQ(page.find("\"Long"), std::string::npos);
}

}  // namespace
}  // namespace talvo::testing
