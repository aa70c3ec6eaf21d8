// Text files as editors and POSIX tools leave them: CR LF, lone CR and lone
// LF line ends in any mix within one file, and a UTF-8 byte-order mark at
// the start of the configuration, a FILES.BBS or an included file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/e2e.h"

namespace talvo::testing {
namespace {

const std::string kMark = "\xEF\xBB\xBF";

// lines, each ended by the next of ends in turn.
std::string ended(const std::vector<std::string>& lines, const std::vector<std::string>& ends) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += lines[i] + ends[i % ends.size()];
  return text;
}

const std::vector<std::string> kConfig = {"; areas", "/W 60", "LIST.TXT", "/I INC.TXT", "SOFT\\FILES.BBS \"Soft\""};
const std::vector<std::string> kList = {"ONE.ZIP      first", "TWO.ZIP      second", "THREE.ZIP    third"};
const std::vector<std::string> kInclude = {"included one", "included two"};

void make_files(const TempDir& dir, const std::vector<std::string>& ends) {
  dir.write("talvo.cfg", ended(kConfig, ends));
  dir.write("INC.TXT", ended(kInclude, ends));
  dir.write("SOFT/FILES.BBS", ended(kList, ends));
  dir.make_file("SOFT/ONE.ZIP", 1, "1995-06-07 12:00");
  dir.make_file("SOFT/TWO.ZIP", 22, "1995-06-07 12:00");
  dir.make_file("SOFT/THREE.ZIP", 333, "1995-06-07 12:00");
}

TEST(LineEndsEndToEnd, AnyMixOfLineEndsReadsLikeCrLf) {
  TempDir reference;
  make_files(reference, {"\r\n"});
  RunResult plain = run_talvo({"talvo.cfg"}, reference.path());
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  const std::string listing = reference.read("LIST.TXT");
  for (const char* line : {"included one\r\nincluded two\r\n", "ONE.ZIP             1 07-06-95  first\r\n"
                                                                  "TWO.ZIP            22 07-06-95  second\r\n"
                                                                  "THREE.ZIP         333 07-06-95  third\r\n"}) {
    EXPECT_NE(listing.find(line), std::string::npos) << line << " in\n" << listing;
  }
  struct Case {
    std::string name;
    std::vector<std::string> ends;
  };
  for (const Case& c : std::vector<Case>{
           {"LF alone", {"\n"}},
           {"CR alone", {"\r"}},
           {"CR LF lines, then lines a POSIX tool appended", {"\r\n", "\r\n", "\r\n", "\n", "\n"}},
           {"LF lines, then CR LF lines", {"\n", "\n", "\r\n", "\r\n", "\r\n"}},
           {"CR LF and LF by turns", {"\r\n", "\n"}},
           {"every kind", {"\r", "\n", "\r\n"}},
       }) {
    TempDir dir;
    make_files(dir, c.ends);
    RunResult r = run_talvo({"talvo.cfg"}, dir.path());
    EXPECT_EQ(r.exit_code, 0) << c.name << "\n" << r.err;
    EXPECT_EQ(with_dir_shown_as_DIR(r.err, dir.path()), with_dir_shown_as_DIR(plain.err, reference.path()))
        << c.name;
    EXPECT_EQ(dir.read("LIST.TXT"), listing) << c.name;
  }
}

// One file of each kind at a time is UTF-8 with the mark, the others code
// page 437: each reads as the same text, turned into code page 437, and a
// character that code page lacks (the euro sign, an arrow) becomes '?'.
TEST(LineEndsEndToEnd, AByteOrderMarkMakesAnyTextFileUtf8) {
  struct Text {
    std::string cp437;
    std::string utf8;
  };
  const Text config{"LIST.TXT\r\n/I INC.TXT\r\nSOFT\\FILES.BBS \"Caf\x82 ? Bar\"\r\n",
                    "LIST.TXT\r\n/I INC.TXT\r\nSOFT\\FILES.BBS \"Caf\xC3\xA9 \xE2\x82\xAC Bar\"\r\n"};
  const Text list{"CAFE.ZIP     Men\x81 ? Gr\x81\xE1" "e\r\nMENU.TXT     \xDA\xC4 ok\n",
                  "CAFE.ZIP     Men\xC3\xBC \xE2\x86\x92 Gr\xC3\xBC\xC3\x9F" "e\r\n"
                  "MENU.TXT     \xE2\x94\x8C\xE2\x94\x80 ok\n"};
  const Text include{"Fa\x87" "ade ? r\x82sum\x82\n", "Fa\xC3\xA7" "ade \xE2\x82\xAC r\xC3\xA9sum\xC3\xA9\n"};
  auto make_tree = [&](const TempDir& dir, const std::string& marked) {
    auto text = [&](const std::string& name, const Text& t) { return name == marked ? kMark + t.utf8 : t.cp437; };
    dir.write("talvo.cfg", text("config", config));
    dir.write("SOFT/FILES.BBS", text("list", list));
    dir.write("INC.TXT", text("include", include));
    dir.make_file("SOFT/CAFE.ZIP", 1234, "1995-06-07 12:00");
    dir.make_file("SOFT/MENU.TXT", 56, "1995-06-07 12:00");
  };
  TempDir reference;
  make_tree(reference, "none");
  RunResult plain = run_talvo({"talvo.cfg"}, reference.path());
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  const std::string listing = reference.read("LIST.TXT");
  for (const char* line : {"Fa\x87" "ade ? r\x82sum\x82\r\n", "   Caf\x82 ? Bar\r\n",
                                  "CAFE.ZIP         1234 07-06-95  Men\x81 ? Gr\x81\xE1" "e\r\n",
                                  "MENU.TXT           56 07-06-95  \xDA\xC4 ok\r\n"}) {
    EXPECT_NE(listing.find(line), std::string::npos) << line << " in\n" << listing;
  }
  for (const char* marked : {"config", "list", "include"}) {
    TempDir dir;
    make_tree(dir, marked);
    RunResult r = run_talvo({"talvo.cfg"}, dir.path());
    EXPECT_EQ(r.exit_code, 0) << marked << "\n" << r.err;
    EXPECT_EQ(with_dir_shown_as_DIR(r.err, dir.path()), with_dir_shown_as_DIR(plain.err, reference.path()))
        << marked;
    EXPECT_EQ(dir.read("LIST.TXT"), listing) << marked;
  }
}

// A marked file keeps its characters until the output that writes them: a
// listing in a code page shows what that code page has ('?' for the rest),
// the outputs written in UTF-8 show them all.
TEST(LineEndsEndToEnd, AMarkedListKeepsItsCharactersUntilTheOutput) {
  TempDir dir;
  dir.write("talvo.cfg", crlf("LIST.TXT\nSOFT\\FILES.BBS \"Soft\"\n"));
  // "Архиватор, café €".
  dir.write("SOFT/FILES.BBS",
            kMark + "RAR.EXE      \xD0\x90\xD1\x80\xD1\x85\xD0\xB8\xD0\xB2\xD0\xB0\xD1\x82\xD0\xBE\xD1\x80, "
                    "caf\xC3\xA9 \xE2\x82\xAC\r\n");
  dir.make_file("SOFT/RAR.EXE", 77, "1996-04-01 12:00");
  struct Case {
    std::vector<std::string> args;
    std::string description;
  };
  for (const Case& c : std::vector<Case>{
           // CP866 has the Cyrillic letters but no é.
           {{"--codepage", "CP866", "talvo.cfg"}, "\x80\xE0\xE5\xA8\xA2\xA0\xE2\xAE\xE0, caf? ?"},
           {{"--codepage", "CP866", "--utf8", "talvo.cfg"},
            "\xD0\x90\xD1\x80\xD1\x85\xD0\xB8\xD0\xB2\xD0\xB0\xD1\x82\xD0\xBE\xD1\x80, caf\xC3\xA9 \xE2\x82\xAC"},
           // CP437 has é but no Cyrillic letters.
           {{"talvo.cfg"}, "?????????, caf\x82 ?"},
           {{"--utf8", "talvo.cfg"},
            "\xD0\x90\xD1\x80\xD1\x85\xD0\xB8\xD0\xB2\xD0\xB0\xD1\x82\xD0\xBE\xD1\x80, caf\xC3\xA9 \xE2\x82\xAC"},
       }) {
    RunResult r = run_talvo(c.args, dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string listing = dir.read("LIST.TXT");
    EXPECT_NE(listing.find("RAR.EXE            77 01-04-96  " + c.description + "\r\n"), std::string::npos)
        << c.args.front() << "\n" << listing;
  }
  RunResult r = run_talvo({"--json", "feed.json", "talvo.cfg"}, dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string feed = dir.read("feed.json");
  EXPECT_NE(feed.find("\"description\": [\"\xD0\x90\xD1\x80\xD1\x85\xD0\xB8\xD0\xB2\xD0\xB0\xD1\x82\xD0\xBE\xD1\x80, "
                      "caf\xC3\xA9 \xE2\x82\xAC\"]"),
            std::string::npos)
      << feed;
}

// A name in a marked list is found on the disk by the bytes the list wrote
// (UTF-8), shown in the listing's code page, and --check reads the marked
// files as the run does.
TEST(LineEndsEndToEnd, CheckReadsMarkedFilesAsTheRunDoes) {
  TempDir dir;
  dir.write("talvo.cfg", kMark + "LIST.TXT\r\nSOFT\\FILES.BBS\r\n");
  // "ZФАЙЛ.ZIP", on the disk in UTF-8 as the list writes it.
  dir.write("SOFT/FILES.BBS", kMark + "Z\xD0\xA4\xD0\x90\xD0\x99\xD0\x9B.ZIP  a file\r\n");
  dir.make_file("SOFT/Z\xD0\xA4\xD0\x90\xD0\x99\xD0\x9B.ZIP", 5, "1996-04-01 12:00");
  RunResult check = run_talvo({"--check", "--codepage", "CP866", "talvo.cfg"}, dir.path());
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  EXPECT_EQ(with_dir_shown_as_DIR(check.err, dir.path()),
            "talvo.cfg:1: listing LIST.TXT would be written to DIR/LIST.TXT, a new file\n"
            "talvo.cfg:2: area DIR/SOFT/FILES.BBS: 1 entries, 0 missing\n"
            "talvo.cfg:2: DIR/SOFT/FILES.BBS: read as UTF-8 (it begins with a byte-order mark)\n"
            "talvo.cfg: 1 areas, 1 entries, 0 missing, 0 warnings\n");
  RunResult r = run_talvo({"--codepage", "CP866", "talvo.cfg"}, dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string listing = dir.read("LIST.TXT");
  EXPECT_NE(listing.find("Z\x94\x80\x89\x8B.ZIP           5 01-04-96  a file\r\n"), std::string::npos) << listing;
}

}  // namespace
}  // namespace talvo::testing
