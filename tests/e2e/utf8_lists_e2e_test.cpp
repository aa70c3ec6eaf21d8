// --codepage UTF-8: lists written on today's systems, laid out in columns on
// the screen and written as they are, but for bytes that are no UTF-8.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/e2e.h"

namespace talvo {
namespace {

using testing::crlf;
using testing::RunResult;
using testing::run_talvo;
using testing::TempDir;

const std::string kReplacement = "\xEF\xBF\xBD";

// A list with a byte-order mark (left as it is in a UTF-8 run), names that
// begin beyond ASCII, wide and combining characters where lines are cut, and
// a name and a description with a byte that is no UTF-8.
void make_tree(const TempDir& dir) {
  dir.write("talvo.cfg", crlf("/W 64\n/D Wrapped\n/F Unix 14\n/C\n/O\nLIST.TXT\n"
                              "FILES/FILES.BBS \"Dateien \xE2\x80\x93 日本\"\n"));
  dir.write("FILES/FILES.BBS",
            crlf("\xEF\xBB\xBF"
                 "Überblick.txt Eine Übersicht über alles, was man wissen muß.\n"
                 "x日本語テキストファイル.zip a日本語の説明文です。とても長い説明文です\n"
                 "\"Mein Bericht.pdf\" aaaaaaaaae\xCC\x81"
                 "bbbbbbbbbbbbbbbbbbbbbbbbb\n"
                 "bad\xFFname.txt Ein \xFF Byte.\n"
                 "GONE.ZIP Fehlt \xE2\x80\x93 ganz.\n"));
  dir.make_file("FILES/Überblick.txt", 1, "2026-12-01 12:00");
  dir.make_file("FILES/x日本語テキストファイル.zip", 22, "2026-12-02 12:00");
  dir.make_file("FILES/Mein Bericht.pdf", 333, "2026-12-03 12:00");
  dir.make_file("FILES/bad\xFFname.txt", 4444, "2026-12-04 12:00");
}

TEST(Utf8Lists, LaidOutInScreenColumns) {
  // Room 30, the continuation indent 34 blanks; the title of 14 columns is
  // centred in 64 with a rule of 20.
  const std::string I(34, ' ');
  const std::string expected = crlf(
      "\n\n" + std::string(23, ' ') + std::string(20, '-') + "\n" + std::string(23, ' ') +
      "   Dateien \xE2\x80\x93 日本\n" + std::string(23, ' ') + std::string(20, '-') + "\n" + std::string(23, ' ') +
      "\n"
      // Found by its raw bytes, though it begins beyond ASCII.
      "Überblick.txt         1 01-12-26  Eine Übersicht über alles, \n" +
      I + "was man wissen muß.\n"
      // The name cut at 13 columns: the next ideograph would end at 15. With no
      // separator, the description breaks at the last whole character within
      // 10 columns.
      "x日本語テキス        22 02-12-26  a日本語の\n" +
      I + "説明文です\n" + I + "。とても長い説明文です\n" +
      // The accent that ends column 10 stays with its e.
      "Mein Bericht.p      333 03-12-26  aaaaaaaaae\xCC\x81\n" + I + "bbbbbbbbbbbbbbbbbbbbbbbbb\n" +
      "bad" + kReplacement + "name.txt       4444 04-12-26  Ein " + kReplacement + " Byte.\n" +
      "GONE.ZIP                 Offline  Fehlt \xE2\x80\x93 ganz.\n\n\n");
  for (const char* codepage : {"UTF-8", "utf8"}) {
    TempDir dir;
    make_tree(dir);
    RunResult r = run_talvo({"--codepage", codepage, "talvo.cfg"}, dir.path());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(dir.read("LIST.TXT"), expected) << codepage;
    // --utf8 changes nothing: the text is UTF-8 already.
    r = run_talvo({"--utf8", "--codepage", codepage, "talvo.cfg"}, dir.path());
    EXPECT_EQ(dir.read("LIST.TXT"), expected) << codepage << " with --utf8";
  }
}

TEST(Utf8Lists, ThePageAndTheFeedGetTheSameWellFormedText) {
  TempDir dir;
  make_tree(dir);
  RunResult r = run_talvo({"--codepage", "UTF-8", "--json", "feed.json", "--html", "page.html", "talvo.cfg"},
                          dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  for (const char* file : {"feed.json", "page.html"}) {
    const std::string text = dir.read(file);
    EXPECT_NE(text.find("x日本語テキストファイル.zip"), std::string::npos) << file;
    EXPECT_NE(text.find("bad" + kReplacement + "name.txt"), std::string::npos) << file;
    EXPECT_NE(text.find("aaaaaaaaae\xCC\x81" "bbb"), std::string::npos) << file;
    EXPECT_EQ(text.find('\xFF'), std::string::npos) << file;
  }
}

// Only a UTF-8 run takes a line that begins beyond ASCII for an entry; in a
// code page every such byte is a character that no name begins with.
TEST(Utf8Lists, OnlyAUtf8RunTakesLinesThatBeginBeyondAsciiForEntries) {
  TempDir dir;
  dir.write("talvo.cfg", crlf("/O\nLIST.TXT\nFILES/FILES.BBS\n"));
  dir.write("FILES/FILES.BBS", crlf("Élan.zip Un fichier.\n\xC3 lone.zip A lead byte alone.\n"));
  dir.make_file("FILES/Élan.zip", 5, "2026-12-01 12:00");
  struct Case {
    std::vector<std::string> args;
    std::string listing;
  };
  for (const Case& c : std::vector<Case>{
           {{"--codepage", "UTF-8", "talvo.cfg"}, "Élan.zip            5 01-12-26  Un fichier.\n"},
           {{"--codepage", "CP437", "talvo.cfg"}, ""},
       }) {
    RunResult r = run_talvo(c.args, dir.path());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(dir.read("LIST.TXT"), crlf(c.listing + "\n\n")) << c.args[1];
  }
}

}  // namespace
}  // namespace talvo
