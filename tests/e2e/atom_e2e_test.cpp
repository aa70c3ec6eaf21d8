// The Atom feed of new files (--atom) of the built talvo binary.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "support/atom_titles.h"
#include "support/e2e.h"

namespace talvo::testing {
namespace {

// "YYYY-MM-DD HH:MM" (UTC, the runs' zone) of days before now, at that time
// of day.
std::string days_ago(int days, const std::string& time_of_day) {
  std::time_t t = std::time(nullptr) - static_cast<std::time_t>(days) * 86400;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d ", &tm);
  return text + time_of_day;
}

// The feed against RFC 4287's grammar and the rules it cannot hold, by the
// check the demo's feed gets. Without xmllint that check skips (exit code
// 77), and so does this part of the test, saying so.
// followable: every link in it absolute, a self link among them.
void validated(const TempDir& dir, const std::string& feed, bool followable = false) {
  RunResult r = run_shell("/usr/bin/python3 " TALVO_SOURCE_DIR "/tests/atom/check_atom.py " + feed + " " +
                              TALVO_SOURCE_DIR "/tests/atom/atom.rng" + (followable ? " --followable" : ""),
                          dir.path());
  if (r.exit_code == 77) {
    std::printf("%s", r.out.c_str());
    return;
  }
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
}

// Two areas: old and new files, a missing one, descriptions that go on,
// text in code page 437 that XML must escape, two files of one time.
void make_bbs(const TempDir& dir) {
  dir.write("A/FILES.BBS", crlf("PKZ.EXE  The archiver\n"
                                "NEW1.ZIP caf\x82 & <more>\n"
                                "         | second line\n"
                                "GONE.ARJ not on the disk\n"
                                "  + still described\n"
                                "NEW2.ZIP second\n"));
  dir.make_file("A/PKZ.EXE", 202574, "1993-02-01 12:00");
  dir.make_file("A/NEW1.ZIP", 10, "2026-12-01 00:00");
  dir.make_file("A/NEW2.ZIP", 20, "2026-12-03 09:30");
  dir.write("B/FILES.BBS", crlf("ONE.TXT one\n"));
  dir.make_file("B/ONE.TXT", 1, "2026-12-03 09:30");
  dir.write("cfg", crlf("/O\nOUT.TXT\nA/FILES.BBS \"Alpha\"\nB/FILES.BBS \"Beta\"\n"));
}

TEST(AtomFeed, TheNewFilesOfSinceNewestFirst) {
  TempDir dir;
  make_bbs(dir);
  RunResult plain = run_talvo({"--since", "2026-12-01", "cfg"}, dir.path());
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  const std::string listing = dir.read("OUT.TXT");

  RunResult r = run_talvo({"--since", "2026-12-01", "--atom", "new.atom", "cfg"}, dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The listing is as it was, and the console has one line more.
  EXPECT_EQ(dir.read("OUT.TXT"), listing);
  std::string console = plain.err;
  console.insert(console.find("Creating file list OUT.TXT\n") + 27, "Creating Atom feed new.atom\n");
  EXPECT_EQ(r.err, console);

  const std::string feed = dir.read("new.atom");
  EXPECT_EQ(atom_entry_titles(feed), (std::vector<std::string>{"NEW2.ZIP", "ONE.TXT", "NEW1.ZIP"}));
  EXPECT_NE(feed.find("<title type=\"text\">NEW1.ZIP</title>\n"
                      "    <updated>2026-12-01T00:00:00Z</updated>\n"
                      "    <content type=\"text\">caf\xC3\xA9 &amp; &lt;more&gt;\nsecond line</content>"),
            std::string::npos)
      << feed;
  EXPECT_NE(feed.find("  <updated>2026-12-03T09:30:00Z</updated>\n  <generator"), std::string::npos) << feed;
  validated(dir, "new.atom");

  // Run again, the feed is the same to the byte: ids and times come from the
  // files, not from the run.
  ASSERT_EQ(run_talvo({"--since", "2026-12-01", "--atom", "new.atom", "cfg"}, dir.path()).exit_code, 0);
  EXPECT_EQ(dir.read("new.atom"), feed);
}

// --feed-url: the self link, the relative download links of --url made
// absolute against it, ids as without it; each entry names its area.
TEST(AtomFeed, TheFeedsAddressMakesEveryLinkAbsolute) {
  TempDir dir;
  make_bbs(dir);
  const std::vector<std::string> base = {"--since", "2026-12-01", "--url", "A=files/a", "--url", "B=/b",
                                         "--atom", "new.atom", "cfg"};
  ASSERT_EQ(run_talvo(base, dir.path()).exit_code, 0);
  const std::string plain = dir.read("new.atom");
  std::vector<std::string> args = base;
  args.insert(args.begin(), {"--feed-url", "https://bbs.example/feeds/new.atom"});
  RunResult r = run_talvo(args, dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string feed = dir.read("new.atom");
  for (const char* part : {"<link rel=\"self\" type=\"application/atom+xml\" href=\"https://bbs.example/feeds/new.atom\"/>",
                           "<category term=\"Alpha\"/>\n    <link rel=\"alternate\" "
                           "href=\"https://bbs.example/feeds/files/a/NEW2.ZIP\"/>",
                           "<category term=\"Beta\"/>\n    <link rel=\"alternate\" href=\"https://bbs.example/b/ONE.TXT\"/>"}) {
    EXPECT_NE(feed.find(part), std::string::npos) << part << "\n" << feed;
  }
  EXPECT_NE(plain.find("href=\"files/a/NEW2.ZIP\""), std::string::npos) << plain;
  EXPECT_EQ(plain.find("<category"), std::string::npos) << "only a followable feed has categories: " << plain;
  EXPECT_EQ(plain.find("rel=\"self\""), std::string::npos) << plain;
  validated(dir, "new.atom", true);
  // The entries' ids do not move with the address.
  auto ids = [](const std::string& xml) {
    std::string all;
    for (std::size_t at = xml.find("<id>"); at != std::string::npos; at = xml.find("<id>", at + 1)) {
      all += xml.substr(at, xml.find("</id>", at) - at);
    }
    return all;
  };
  EXPECT_EQ(ids(feed), ids(plain));

  RunResult wrong = run_talvo({"--feed-url", "feeds/new.atom", "--atom", "new.atom", "cfg"}, dir.path());
  EXPECT_EQ(wrong.exit_code, 1);
  EXPECT_EQ(wrong.err, "talvo: --feed-url wants an absolute http or https URL, not 'feeds/new.atom'\n"
                       "Try 'talvo --help' for more information.\n");
}

// Without --since or --days the listing shows every file, and the feed those
// of the last seven days: from the day seven days before today on.
TEST(AtomFeed, WithoutADateTheFilesOfTheLastSevenDays) {
  TempDir dir;
  dir.write("A/FILES.BBS", crlf("OLD.ZIP old\nEDGE.ZIP seven days\nRECENT.ZIP two days\nBEFORE.ZIP eight days\n"));
  dir.make_file("A/OLD.ZIP", 1, days_ago(30, "12:00"));
  dir.make_file("A/EDGE.ZIP", 1, days_ago(7, "00:00"));
  dir.make_file("A/RECENT.ZIP", 1, days_ago(2, "12:00"));
  dir.make_file("A/BEFORE.ZIP", 1, days_ago(8, "23:59"));
  dir.write("cfg", crlf("OUT.TXT\nA/FILES.BBS \"Alpha\"\n"));
  RunResult r = run_talvo({"--atom", "new.atom", "cfg"}, dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(dir.read("OUT.TXT").find("OLD.ZIP"), std::string::npos);
  EXPECT_EQ(atom_entry_titles(dir.read("new.atom")), (std::vector<std::string>{"RECENT.ZIP", "EDGE.ZIP"}));
  validated(dir, "new.atom");

  // The days that --new-days counts, and download links: the link, the
  // description as summary.
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> titles;
  };
  for (const Case& c : std::vector<Case>{
           {{"--new-days", "30", "--atom", "new.atom", "cfg"}, {"RECENT.ZIP", "EDGE.ZIP", "BEFORE.ZIP", "OLD.ZIP"}},
           {{"--new-days", "2", "--atom", "new.atom", "cfg"}, {"RECENT.ZIP"}},
           {{"--new-days", "0", "--atom", "new.atom", "cfg"}, {}},
       }) {
    ASSERT_EQ(run_talvo(c.args, dir.path()).exit_code, 0);
    EXPECT_EQ(atom_entry_titles(dir.read("new.atom")), c.titles) << c.args[1];
    validated(dir, "new.atom");
  }
  ASSERT_EQ(run_talvo({"--url", "A=https://bbs.example/a", "--atom", "new.atom", "cfg"}, dir.path()).exit_code, 0);
  const std::string linked = dir.read("new.atom");
  EXPECT_NE(linked.find("<link rel=\"alternate\" href=\"https://bbs.example/a/RECENT.ZIP\"/>\n"
                        "    <summary type=\"text\">two days</summary>"),
            std::string::npos)
      << linked;
  validated(dir, "new.atom");

  // Nothing new: a feed without entries, still valid.
  dir.write("A/FILES.BBS", crlf("OLD.ZIP old\n"));
  ASSERT_EQ(run_talvo({"--atom", "new.atom", "cfg"}, dir.path()).exit_code, 0);
  EXPECT_EQ(atom_entry_titles(dir.read("new.atom")), std::vector<std::string>{});
  validated(dir, "new.atom");
}

}  // namespace
}  // namespace talvo::testing
