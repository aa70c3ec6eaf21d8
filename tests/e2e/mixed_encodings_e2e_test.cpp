// Lists in either encoding in one run: a list without a byte-order mark is
// read as UTF-8 when all of it is well-formed UTF-8 with a character beyond
// ASCII, else in the code page; each keeps its characters until the output
// that writes it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/e2e.h"

namespace talvo {
namespace {

using testing::crlf;
using testing::RunResult;
using testing::run_talvo;
using testing::TempDir;
using testing::with_dir_shown_as_DIR;

// The descriptions of the new uploads, in UTF-8 without a mark.
const std::string kRussian = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD0\xBC\xD0\xB8\xD1\x80";  // Привет мир
const std::string kChinese = "\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xB8\x96\xE7\x95\x8C";                          // 你好世界
const std::string kParty = "Party \xF0\x9F\x8E\x89";                                                       // Party 🎉
const std::string kCafe = "Caf\xC3\xA9 \xE2\x80\x93 \xE2\x82\xAC";                                         // Café – €
// The old files' art, in code page 437, and the same in UTF-8.
const std::string kArt437 = "\xC9\xCD\xCD\xBB \xB0\xB1\xB2";
const std::string kArtUtf8 = "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x90\xE2\x95\x97 \xE2\x96\x91\xE2\x96\x92\xE2\x96\x93";
// A corner whose two bytes happen to be well-formed UTF-8 (U+013F), in a list
// whose later bytes are not: code page 437 all of it.
const std::string kCorner437 = "\xC4\xBF corner";
const std::string kCornerUtf8 = "\xE2\x94\x80\xE2\x94\x90 corner";

// One listing entry: name (of columns columns; its bytes by default), size
// 10, 1 April 1996, description.
std::string entry(const std::string& name, const std::string& description, std::size_t columns = 0) {
  if (columns == 0) columns = name.size();
  return name + std::string(12 - columns, ' ') + "       10 01-04-96  " + description + "\n";
}

std::string header(const std::string& title, std::size_t columns) {
  const std::string rule(columns + 6, '-');
  return "\n\n" + rule + "\n   " + title + "\n" + rule + "\n\n";
}

void make_tree(const TempDir& dir) {
  dir.write("talvo.cfg", crlf("LIST.TXT\nNEW\\FILES.BBS \"New\"\nOLD\\FILES.BBS \"Old\"\nBOX\\FILES.BBS \"Box\"\n"));
  dir.write("NEW/FILES.BBS", crlf("RU.ZIP  " + kRussian + "\nCJK.ZIP  " + kChinese + "\nPARTY.ZIP  " + kParty +
                                  "\nCAFE.ZIP  " + kCafe + "\nCAF\xC3\x89.ZIP  On the disk in UTF-8\n"));
  dir.write("OLD/FILES.BBS", crlf("ART.ZIP  " + kArt437 + "\nMENU.ZIP  Caf\x82 menu\n"));
  dir.write("BOX/FILES.BBS", crlf("BOX.ZIP  " + kCorner437 + "\nLINE.ZIP  \xCD\xCD\xCD\n"));
  for (const char* file : {"NEW/RU.ZIP", "NEW/CJK.ZIP", "NEW/PARTY.ZIP", "NEW/CAFE.ZIP", "NEW/CAF\xC3\x89.ZIP", "OLD/ART.ZIP",
                           "OLD/MENU.ZIP", "BOX/BOX.ZIP", "BOX/LINE.ZIP"}) {
    dir.make_file(file, 10, "1996-04-01 12:00");
  }
}

TEST(MixedEncodings, EachListKeepsItsCharactersUntilTheOutput) {
  TempDir dir;
  make_tree(dir);
  const std::string old_and_box = header("Old", 3) + entry("ART.ZIP", kArt437) + entry("MENU.ZIP", "Caf\x82 menu") +
                                  header("Box", 3) + entry("BOX.ZIP", kCorner437) + entry("LINE.ZIP", "\xCD\xCD\xCD");
  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::string file;
    // The whole file, or (for the page and the feeds) texts it must hold.
    std::string whole;
    std::vector<std::string> holds;
  };
  const std::vector<Case> cases = {
      // Code page 437 lacks the Cyrillic and CJK letters, the emoji, the dash
      // and the euro sign; é it has.
      {"listing",
       {"talvo.cfg"},
       "LIST.TXT",
       crlf(header("New", 3) + entry("RU.ZIP", "?????? ???") + entry("CJK.ZIP", "????") +
            entry("PARTY.ZIP", "Party ?") + entry("CAFE.ZIP", "Caf\x82 ? ?") +
            entry("CAF\x90.ZIP", "On the disk in UTF-8") + old_and_box + "\n\n"),
       {}},
      {"listing in UTF-8",
       {"--utf8", "talvo.cfg"},
       "LIST.TXT",
       crlf(header("New", 3) + entry("RU.ZIP", kRussian) + entry("CJK.ZIP", kChinese) + entry("PARTY.ZIP", kParty) +
            entry("CAFE.ZIP", kCafe) + entry("CAF\xC3\x89.ZIP", "On the disk in UTF-8", 8) + header("Old", 3) + entry("ART.ZIP", kArtUtf8) +
            entry("MENU.ZIP", "Caf\xC3\xA9 menu") + header("Box", 3) + entry("BOX.ZIP", kCornerUtf8) +
            entry("LINE.ZIP", "\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90") + "\n\n"),
       {}},
      {"page",
       {"--html", "page.html", "talvo.cfg"},
       "page.html",
       "",
       {">" + kRussian + "<", ">" + kChinese + "<", ">" + kParty + "<", ">" + kCafe + "<", ">" + kArtUtf8 + "<",
        ">Caf\xC3\xA9 menu<", ">" + kCornerUtf8 + "<"}},
      {"feed",
       {"--json", "feed.json", "talvo.cfg"},
       "feed.json",
       "",
       {"[\"" + kRussian + "\"]", "[\"" + kChinese + "\"]", "[\"" + kParty + "\"]", "[\"" + kCafe + "\"]",
        "[\"" + kArtUtf8 + "\"]", "[\"Caf\xC3\xA9 menu\"]", "[\"" + kCornerUtf8 + "\"]"}},
      {"atom feed",
       {"--atom", "feed.atom", "--new-days", "20000", "talvo.cfg"},
       "feed.atom",
       "",
       {kRussian + "<", kChinese + "<", kParty + "<", kCafe + "<", kArtUtf8 + "<", "Caf\xC3\xA9 menu<",
        kCornerUtf8 + "<"}},
  };
  for (const Case& c : cases) {
    RunResult r = run_talvo(c.args, dir.path());
    ASSERT_EQ(r.exit_code, 0) << c.name << "\n" << r.err;
    const std::string written = dir.read(c.file);
    if (!c.whole.empty()) {
      EXPECT_EQ(written, c.whole) << c.name;
    }
    for (const std::string& text : c.holds) {
      EXPECT_NE(written.find(text), std::string::npos) << c.name << ": " << text;
    }
    // No character lost on the way to the UTF-8 outputs.
    if (c.holds.empty()) continue;
    EXPECT_EQ(written.find("\xEF\xBF\xBD"), std::string::npos) << c.name;
    EXPECT_EQ(written.find("?????"), std::string::npos) << c.name;
  }
}

// The configuration (its literal lines and area titles) and each included
// file are judged as lists are, each by itself.
TEST(MixedEncodings, TheConfigurationAndIncludedFilesAreJudgedToo) {
  TempDir dir;
  const std::string welcome = "\xD0\x94\xD0\xBE\xD0\xB1\xD1\x80\xD0\xBE \xD0\xBF\xD0\xBE\xD0\xB6\xD0\xB0\xD0\xBB\xD0\xBE"
                              "\xD0\xB2\xD0\xB0\xD1\x82\xD1\x8C";  // Добро пожаловать
  const std::string fresh = "\xD0\x9D\xD0\xBE\xD0\xB2\xD0\xBE\xD0\xB5";                   // Новое
  dir.write("talvo.cfg", crlf("LIST.TXT\n/\"" + welcome + "\"\n/I ART.TXT\nNEW\\FILES.BBS \"" + fresh + "\"\n"));
  dir.write("ART.TXT", crlf("\xC9\xCD\xBB Art \xB0\n"));
  dir.write("NEW/FILES.BBS", crlf("A.ZIP  plain\n"));
  dir.make_file("NEW/A.ZIP", 10, "1996-04-01 12:00");
  RunResult r = run_talvo({"--html", "page.html", "talvo.cfg"}, dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(dir.read("LIST.TXT"), crlf("????? ??????????\n\xC9\xCD\xBB Art \xB0\n" + header("?????", 5) +
                                       entry("A.ZIP", "plain") + "\n\n"));
  const std::string page = dir.read("page.html");
  for (const std::string& text : {welcome + "\n", std::string("\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 Art \xE2\x96\x91\n"),
                                  fresh + "</h2>"}) {
    EXPECT_NE(page.find(text), std::string::npos) << text;
  }
}

// The exception report writes the missing files of a UTF-8 list as the
// listing does: in the code page, or in UTF-8 with --utf8.
TEST(MixedEncodings, TheReportTakesUtf8ListsAsTheListingDoes) {
  TempDir dir;
  dir.write("talvo.cfg", crlf("/O\nLIST.TXT\n/E REPORT.TXT\nNEW\\FILES.BBS\n"));
  dir.write("NEW/FILES.BBS", crlf("GONE.ZIP  " + kRussian + "\nCAF\xC3\x89.ZIP  " + kCafe + "\n"));
  const std::string offline = std::string(11, ' ') + "Offline  ";
  struct Case {
    std::vector<std::string> args;
    std::string missing;  // the report's lines of the missing files
  };
  for (const Case& c : std::vector<Case>{
           {{"talvo.cfg"}, "GONE.ZIP    " + offline + "?????? ???\nCAF\x90.ZIP    " + offline + "Caf\x82 ? ?\n"},
           {{"--utf8", "talvo.cfg"},
            "GONE.ZIP    " + offline + kRussian + "\nCAF\xC3\x89.ZIP    " + offline + kCafe + "\n"},
       }) {
    RunResult r = run_talvo(c.args, dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(dir.read("REPORT.TXT"), crlf(c.missing + "\n\n")) << c.args.front();
    EXPECT_NE(dir.read("LIST.TXT").find(crlf(c.missing)), std::string::npos) << c.args.front();
  }
}

// --no-utf8-detection reads an unmarked UTF-8 list in the code page, as
// before: its bytes go into the listing as they are, and the page shows them
// as code page 437 characters.
TEST(MixedEncodings, NoUtf8DetectionLeavesItToTheMark) {
  TempDir dir;
  make_tree(dir);
  RunResult r = run_talvo({"--no-utf8-detection", "--html", "page.html", "talvo.cfg"}, dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(dir.read("LIST.TXT").find(crlf(entry("CAFE.ZIP", kCafe))), std::string::npos);
  // é (C3 A9) as the two characters of code page 437 that those bytes are.
  EXPECT_NE(dir.read("page.html").find(">Caf\xE2\x94\x9C\xE2\x8C\x90 "), std::string::npos);
}

TEST(MixedEncodings, CheckTellsTheListsReadAsUtf8AndWhatTheListingLacks) {
  TempDir dir;
  make_tree(dir);
  const std::string areas =
      "talvo.cfg:1: listing LIST.TXT would be written to DIR/LIST.TXT, a new file\n"
      "talvo.cfg:2: area DIR/NEW/FILES.BBS: 5 entries, 0 missing\n"
      "talvo.cfg:2: DIR/NEW/FILES.BBS: read as UTF-8\n";
  const std::string rest =
      "talvo.cfg:3: area DIR/OLD/FILES.BBS: 2 entries, 0 missing\n"
      "talvo.cfg:4: area DIR/BOX/FILES.BBS: 2 entries, 0 missing\n"
      "talvo.cfg: 3 areas, 9 entries, 0 missing, 0 warnings\n";
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  for (const Case& c : std::vector<Case>{
           // 9 Cyrillic letters, 4 ideographs, an emoji, the dash and the euro sign.
           {{"--check", "talvo.cfg"},
            areas + "talvo.cfg:2: DIR/NEW/FILES.BBS: 16 characters have no CP437 form in the listing; --utf8 keeps them\n" +
                rest},
           {{"--check", "--utf8", "talvo.cfg"}, areas + rest},
           {{"--check", "--no-utf8-detection", "talvo.cfg"},
            "talvo.cfg:1: listing LIST.TXT would be written to DIR/LIST.TXT, a new file\n"
            "talvo.cfg:2: area DIR/NEW/FILES.BBS: 5 entries, 0 missing\n" +
                rest},
       }) {
    RunResult r = run_talvo(c.args, dir.path());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(with_dir_shown_as_DIR(r.err, dir.path()), c.err) << c.args[1];
  }
  // Information, not findings of a run: a run does not tell them.
  RunResult run = run_talvo({"talvo.cfg"}, dir.path());
  EXPECT_EQ(run.err.find("UTF-8"), std::string::npos) << run.err;
}

// A list read from a pipe is judged by all of its bytes too: what it holds
// past the first read is copied aside to be looked through, then listed.
TEST(MixedEncodings, APipedListIsJudgedByAllOfItsBytes) {
  TempDir dir;
  dir.write("talvo.cfg", crlf("/O\nLIST.TXT\nC:\\dev\\stdin \"Piped\"\n"));
  std::string filler;
  while (filler.size() < 100000) filler += "Filler line of a long list, naming no file\r\n";
  struct Case {
    std::string name;
    std::string list;
    std::string first, last;  // the descriptions as the listing shows them
  };
  const std::string art = "BOX.ZIP  " + kCorner437 + "\r\n" + filler + "LINE.ZIP  \xCD\xCD\xCD\r\n";
  for (const Case& c : std::vector<Case>{
           {"code page 437, its first high bytes well-formed UTF-8", art, kCorner437, "\xCD\xCD\xCD"},
           {"UTF-8", "CAFE.ZIP  Caf\xC3\xA9\r\n" + filler + "RU.ZIP  " + kRussian + "\r\n", "Caf\x82",
            "?????? ???"},
       }) {
    RunResult r = run_talvo({"talvo.cfg"}, dir.path(), "UTC", c.list);
    ASSERT_EQ(r.exit_code, 0) << c.name << "\n" << r.err;
    EXPECT_EQ(r.err.find("Unable"), std::string::npos) << r.err;
    const std::string listing = dir.read("LIST.TXT");
    EXPECT_NE(listing.find("Offline  " + c.first + "\r\n"), std::string::npos) << c.name << "\n" << listing;
    EXPECT_NE(listing.find("Offline  " + c.last + "\r\n"), std::string::npos) << c.name << "\n" << listing;
  }
  // The copy goes where an area file's would, and a TMPDIR that is not
  // there is told the same way.
  dir.write("art.bbs", art);
  RunResult r = testing::run_shell("cat art.bbs | TMPDIR=/nonexistent-talvo-tmp \"$TALVO\" talvo.cfg", dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("TMPDIR /nonexistent-talvo-tmp does not exist: spooling to /tmp\n"), std::string::npos) << r.err;
  EXPECT_NE(dir.read("LIST.TXT").find("Offline  \xCD\xCD\xCD\r\n"), std::string::npos);
}

// A copy that cannot be made is told as an area file's is, and the run
// replaces nothing: the file was judged by what its first read brought.
// Here an included file, the standard input itself.
TEST(MixedEncodings, APipedFileWhoseCopyCannotBeMadeReplacesNothing) {
  if (!testing::running_as_root()) GTEST_SKIP() << "needs root: runs TALVO as nobody";
  TempDir dir;
  dir.write("talvo.cfg", crlf("LIST.TXT\n/I\n"));
  std::string list = kCorner437 + "\r\n";
  while (list.size() < 100000) list += "Filler line of a long text\r\n";
  dir.write("list.bbs", list);
  dir.write("LIST.TXT", "the old listing");
  ASSERT_EQ(chown((dir / "LIST.TXT").c_str(), 65534, 65534), 0);
  dir.mkdir("readonly");
  ASSERT_EQ(chmod((dir / "readonly").c_str(), 0555), 0);
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  RunResult r = testing::run_shell("cat list.bbs | TMPDIR=" + (dir / "readonly") +
                                       " setpriv --reuid=65534 --regid=65534 --clear-groups \"$TALVO\" talvo.cfg",
                                   dir.path());
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_NE(r.err.find("Unable to write " + (dir / "readonly") + ": Permission denied\n"), std::string::npos) << r.err;
  EXPECT_EQ(dir.read("LIST.TXT"), "the old listing");
}

}  // namespace
}  // namespace talvo
