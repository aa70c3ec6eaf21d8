// The lookup threads change nothing but the time: a BBS of many areas, with
// missing names, names in the other case, names with a directory part and a
// name style that changes between areas, lists byte for byte as it does on
// one thread. Run under ThreadSanitizer too (the tsan preset), where a race
// in the threads shows as a report on the console and a failing exit code.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "support/e2e.h"
#include "text/join.h"

namespace talvo::testing {
namespace {

constexpr int kAreas = 24;
constexpr int kNamesPerArea = 600;  // more than two chunks of lookups ahead

struct Outputs {
  RunResult run;
  std::string listing, report, feed;
};

// Area a, entry i: every seventh name missing, every third written in the
// other case from the file on disk, every eleventh in a subdirectory where
// the long names are listed.
void make_bbs(const TempDir& dir, std::string& config) {
  config = "/O\n/E REPORT.TXT\nOUT.TXT\n";
  for (int a = 0; a < kAreas; ++a) {
    std::string area = "AREA" + std::to_string(a);
    // The name style changes between areas: the names looked up follow it.
    if (a == kAreas / 2) config += "/F UNIX 20\n";
    if (a == kAreas * 3 / 4) config += "/F DOS\n";
    std::string list;
    for (int i = 0; i < kNamesPerArea; ++i) {
      std::string name = text::join({"F", std::to_string(a), "X", std::to_string(i), ".ZIP"});
      bool long_names = a >= kAreas / 2 && a < kAreas * 3 / 4;
      std::string sub = long_names && i % 11 == 0 ? "SUB\\" : "";
      list += sub + name + text::join({"  entry ", std::to_string(i), "\n"});
      if (i % 13 == 0) list += "   | a continuation\n";
      if (i % 7 == 0) continue;
      std::string on_disk = name;
      if (i % 3 == 0) {
        for (char& c : on_disk) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
      dir.make_file(area + "/" + (sub.empty() ? "" : "SUB/") + on_disk, 100 + i,
                    i % 5 == 0 ? "2005-01-02 10:00" : "1999-05-17 10:00");
    }
    dir.write(area + "/FILES.BBS", crlf(list));
    config += area + text::join({"/FILES.BBS \"Area ", std::to_string(a), "\"\n"});
  }
  config += "NOWHERE/FILES.BBS \"No such area\"\n";
}

Outputs list(const TempDir& dir, const std::string& jobs, const std::string& since = "") {
  Outputs o;
  std::vector<std::string> args{"--jobs", jobs, "--json", "FEED.JSON", "talvo.cfg"};
  if (!since.empty()) args.insert(args.begin(), {"--since", since});
  o.run = run_talvo(args, dir.path());
  o.listing = dir.read("OUT.TXT");
  o.report = dir.read("REPORT.TXT");
  // All but the time the feed was made.
  o.feed = dir.read("FEED.JSON");
  o.feed.erase(0, o.feed.find("\"catalogue\""));
  return o;
}

TEST(LookupThreads, ListManyAreasByteForByteAsOneThreadDoes) {
  TempDir dir;
  std::string config;
  make_bbs(dir, config);
  dir.write("talvo.cfg", crlf(config));

  Outputs one = list(dir, "1");
  ASSERT_EQ(one.run.exit_code, 0) << one.run.err;
  // The one-thread run found what the tree holds: a file in the other case,
  // one in a subdirectory, and a missing one, offline and in the report.
  EXPECT_NE(one.listing.find("F0X3.ZIP          103 17-05-99"), std::string::npos);
  EXPECT_NE(one.listing.find("F0X7.ZIP               Offline"), std::string::npos);
  EXPECT_NE(one.report.find("F0X7.ZIP"), std::string::npos);
  EXPECT_EQ(one.report.find("F0X3.ZIP"), std::string::npos);
  EXPECT_NE(one.listing.find("SUB\\F12X11.ZIP"), std::string::npos);
  EXPECT_NE(one.listing.find("F12X33.ZIP"), std::string::npos);

  for (const char* jobs : {"2", "3"}) {
    SCOPED_TRACE(std::string("--jobs ") + jobs);
    Outputs many = list(dir, jobs);
    EXPECT_EQ(many.run.exit_code, one.run.exit_code);
    EXPECT_EQ(many.run.err, one.run.err);
    EXPECT_EQ(many.listing, one.listing);
    EXPECT_EQ(many.report, one.report);
    EXPECT_EQ(many.feed, one.feed);
  }

  // New files only: the dates found ahead decide what is shown.
  Outputs new_one = list(dir, "1", "2000-01-01");
  Outputs new_many = list(dir, "2", "2000-01-01");
  EXPECT_NE(new_one.listing.find("F0X5.ZIP"), std::string::npos);
  EXPECT_EQ(new_one.listing.find("F0X3.ZIP"), std::string::npos);
  EXPECT_EQ(new_many.run.err, new_one.run.err);
  EXPECT_EQ(new_many.listing, new_one.listing);
  EXPECT_EQ(new_many.report, new_one.report);
  EXPECT_EQ(new_many.feed, new_one.feed);
}

// Areas of a few names are opened and looked up ahead of their turn, across
// the lines between them, but never past a line that creates an output,
// lists areas of its own or changes the names looked up. A BBS of many
// small areas, with lists that cannot be read, one listed twice, and more
// lines between two areas than are read ahead, lists and tells the console
// byte for byte as one thread does; so does one whose report is made in a
// list that a later area reads, which is refused at the end either way.
TEST(LookupThreads, SmallAreasOpenedAheadListAsOneThreadDoes) {
  TempDir dir;
  auto area = [&](int a, int names) {
    std::string name = text::join({"S", std::to_string(a)});
    std::string list = text::join({"A list of ", std::to_string(names), " names\n"});
    for (int i = 0; i < names; ++i) {
      std::string file = text::join({"F", std::to_string(a), "Y", std::to_string(i), ".ZIP"});
      list += text::join({file, "  small entry ", std::to_string(i), "\n"});
      if (i % 4 == 0) continue;
      std::string on_disk = file;
      if (i % 3 == 0) on_disk[0] = 'f';
      dir.make_file(name + "/" + on_disk, 10 * a + i, "2010-03-04 10:00");
    }
    dir.write(name + "/FILES.BBS", crlf(list));
    return text::join({name, "/FILES.BBS \"Small ", std::to_string(a), "\"\n"});
  };
  std::string config = "/O\n/T\n/E REPORT.TXT\nOUT.TXT\n";
  for (int a = 0; a < 12; ++a) config += area(a, 5 + 7 * a);
  config += "NOWHERE/FILES.BBS \"Gone\"\n";
  dir.mkdir("ADIR/FILES.BBS");
  config += "ADIR/FILES.BBS \"A directory\"\n";
  dir.mkdir("PIPE");
  ASSERT_EQ(run_shell("mkfifo PIPE/FILES.BBS", dir.path()).exit_code, 0);
  config += "PIPE/FILES.BBS \"A FIFO with no writer\"\n";
  config += area(12, 30) + "S3/FILES.BBS \"Small 3 again\"\n/D Wrapped\n/W 100\n/E\n; a remark\n";
  for (int a = 13; a < 20; ++a) config += area(a, 3 + a);
  config += "/E\n/F UNIX 20\n" + area(20, 9);
  for (int i = 0; i < 80; ++i) config += text::join({"; line ", std::to_string(i), " between two areas\n"});
  config += area(21, 40) + "/F DOS\n" + area(22, 8);
  dir.write("talvo.cfg", crlf(config));
  dir.write("S23/LIST.TXT", crlf("F23Y1.ZIP  listed in a list of another name\n"));
  dir.write("refused.cfg", crlf("/O\nREFUSED.TXT\n" + area(24, 20) + "/E S23\\LIST.TXT\n" + area(25, 20) +
                                "S23/LIST.TXT \"Other name\"\n"));

  auto list = [&](const char* jobs, const std::string& cfg) {
    Outputs o;
    o.run = run_talvo({"--jobs", jobs, cfg}, dir.path());
    o.listing = dir.read("OUT.TXT");
    o.report = dir.read(cfg == "talvo.cfg" ? "REPORT.TXT" : "S23/LIST.TXT");
    return o;
  };
  Outputs one = list("1", "talvo.cfg");
  ASSERT_EQ(one.run.exit_code, 0) << one.run.err;
  EXPECT_NE(one.run.err.find("Unable to read " + dir.path() + "/NOWHERE/FILES.BBS"), std::string::npos);
  EXPECT_NE(one.listing.find("F12Y3.ZIP" + std::string(9, ' ') + "123 04-03-10"), std::string::npos);
  EXPECT_NE(one.listing.find("F12Y4.ZIP" + std::string(14, ' ') + "Offline"), std::string::npos);
  EXPECT_NE(one.report.find("F12Y4.ZIP"), std::string::npos);
  EXPECT_EQ(one.report.find("F13Y4.ZIP"), std::string::npos);
  Outputs refused = list("1", "refused.cfg");
  EXPECT_NE(refused.run.err.find("Creating exception report S23\\LIST.TXT"), std::string::npos) << refused.run.err;
  EXPECT_NE(refused.run.err.find("Refusing to replace"), std::string::npos) << refused.run.err;
  for (const char* jobs : {"2", "3"}) {
    SCOPED_TRACE(std::string("--jobs ") + jobs);
    Outputs many = list(jobs, "talvo.cfg");
    EXPECT_EQ(many.run.exit_code, one.run.exit_code);
    EXPECT_EQ(many.run.err, one.run.err);
    EXPECT_EQ(many.listing, one.listing);
    EXPECT_EQ(many.report, one.report);
    Outputs many_refused = list(jobs, "refused.cfg");
    EXPECT_EQ(many_refused.run.exit_code, refused.run.exit_code);
    EXPECT_EQ(many_refused.run.err, refused.run.err);
    EXPECT_EQ(many_refused.report, refused.report);
  }
}

}  // namespace
}  // namespace talvo::testing
