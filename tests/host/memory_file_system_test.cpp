// The file system that unit tests run TALVO on keeps the host's promises:
// outputs in place only once committed, lookups from several threads.
#include "support/memory_file_system.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/notice_recorder.h"

namespace talvo::testing {
namespace {

TEST(MemoryFileSystem, OutputsShowOnlyOnceCommitted) {
  MemoryFileSystem fs;
  NoticeRecorder notices;
  std::unique_ptr<host::Output> out = fs.create("OUT", notices);
  std::unique_ptr<host::Output> screen = fs.create("", notices);
  ASSERT_TRUE(out && screen);
  out->write("listing");
  screen->write("at once");
  EXPECT_EQ(fs.staged("OUT"), "listing");
  EXPECT_EQ(fs.written("OUT"), "");
  EXPECT_EQ(fs.written(""), "at once") << "the standard output is written directly";
  EXPECT_TRUE(fs.commit_outputs());
  EXPECT_EQ(fs.written("OUT"), "") << "an output still open is not put in place";
  ASSERT_TRUE(out->close());
  EXPECT_TRUE(fs.commit_outputs());
  EXPECT_EQ(fs.written("OUT"), "listing");
  EXPECT_TRUE(fs.was_created("OUT"));
  EXPECT_FALSE(fs.was_created("OTHER"));
  EXPECT_EQ(notices.told, RecordedNotices{});
}

// A commit that fails leaves every output as the previous commit put it, and
// tells why for each: first the outputs that failed, then the ones left
// alone, as the host tells them.
TEST(MemoryFileSystem, AFailedCommitKeepsEveryOldOutput) {
  struct Case {
    const char* what;
    void (*arrange)(MemoryFileSystem&);
    bool drop_report;  // the report is destroyed before the commit
    bool committed;
    RecordedNotices told;
  };
  const std::vector<Case> cases = {
      {"all well", [](MemoryFileSystem&) {}, false, true, {}},
      {"no room for the report", [](MemoryFileSystem& fs) { fs.fail_commit("REP"); }, false, false,
       {{NoticeKind::not_replaced, "REP", "No space left on device"}, {NoticeKind::left_alone, "LIST"}}},
      {"the listing not written in full", [](MemoryFileSystem& fs) { fs.fail_writes("LIST"); }, false, false,
       {{NoticeKind::write_failed, "LIST"}, {NoticeKind::left_alone, "REP"}}},
      {"the report dropped", [](MemoryFileSystem&) {}, true, true, {}},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    NoticeRecorder notices;
    for (const char* name : {"LIST", "REP"}) {
      std::unique_ptr<host::Output> old = fs.create(name, notices);
      old->write(std::string("old ") + name);
      ASSERT_TRUE(old->close());
      ASSERT_TRUE(fs.commit_outputs());
    }
    c.arrange(fs);
    std::unique_ptr<host::Output> listing = fs.create("LIST", notices);
    std::unique_ptr<host::Output> report = fs.create("REP", notices);
    listing->write("new LIST");
    report->write("new REP");
    listing->close();
    report->close();
    if (c.drop_report) report.reset();

    EXPECT_EQ(fs.commit_outputs(), c.committed) << c.what;
    EXPECT_EQ(notices.told, c.told) << c.what;
    EXPECT_EQ(fs.written("LIST"), c.committed ? "new LIST" : "old LIST") << c.what;
    EXPECT_EQ(fs.written("REP"), c.committed && !c.drop_report ? "new REP" : "old REP") << c.what;
  }
}

TEST(MemoryFileSystem, OnlyRegularFilesOpenAhead) {
  MemoryFileSystem fs;
  fs.add("LIST", "regular");
  fs.add("PIPE", "a FIFO");
  fs.file("PIPE").regular = false;
  fs.add("LOCKED", "unreadable");
  fs.file("LOCKED").readable = false;
  fs.add("", "standard input");
  char buffer[16];
  for (const char* name : {"LIST", "PIPE", ""}) {
    std::unique_ptr<host::ByteSource> in = fs.open_text(name);
    ASSERT_TRUE(in) << name << " reads in its turn";
    EXPECT_GT(in->read(buffer, sizeof buffer), 0) << name;
  }
  EXPECT_TRUE(fs.open_text_ahead("LIST"));
  for (const char* name : {"PIPE", "LOCKED", "", "NONE"}) EXPECT_FALSE(fs.open_text_ahead(name)) << name;
  EXPECT_EQ(fs.opened_ahead(), 1u);
  EXPECT_TRUE(fs.parallel_lookups());
  fs.set_parallel_lookups(false);
  EXPECT_FALSE(fs.parallel_lookups());
}

// Handles made by another() find what the directory finds, each on a thread
// of its own, all at once.
// As the host tells it: a directory is there when a file lies beneath it,
// a file is not a directory, and "/SITE" must not pass for "/SITE2/".
TEST(MemoryFileSystem, DirectoriesAreThoseThatHoldFiles) {
  MemoryFileSystem fs;
  fs.add("/SITE2/index.html", "");
  fs.add("/BBS/A/FILES.BBS", "");
  struct Case {
    std::string path;
    std::string problem;
  } cases[] = {
      {"/BBS", ""},
      {"/BBS/", ""},
      {"/BBS/A", ""},
      {"/SITE", std::strerror(ENOENT)},
      {"/BBS/A/FILES.BBS", std::strerror(ENOTDIR)},
  };
  for (const Case& c : cases) EXPECT_EQ(fs.directory_problem(c.path), c.problem) << c.path;
}

TEST(MemoryFileSystem, LookupsFromSeveralThreadsAtOnce) {
  MemoryFileSystem fs;
  std::vector<std::string> names;
  for (int i = 0; i < 200; ++i) {
    names.push_back("F" + std::to_string(i) + ".ZIP");
    if (i % 3 != 0) fs.add_sized("/A/" + names.back(), i, 1000 + i);
  }
  fs.add("/A/PIPE", "");
  fs.file("/A/PIPE").regular = false;
  names.push_back("PIPE");
  std::unique_ptr<host::AreaDirectory> dir = fs.open_directory("/A/");
  constexpr unsigned kThreads = 4;
  std::vector<std::vector<std::int64_t>> seen(kThreads);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < kThreads; ++t) {
    std::unique_ptr<host::AreaDirectory> handle = dir->another();
    ASSERT_TRUE(handle);
    threads.emplace_back([&names, &seen, t, h = std::move(handle)] {
      for (std::size_t i = 0; i < names.size(); ++i) {
        if (i + 1 < names.size()) h->will_look_up(names[i + 1], 1);
        host::FileFacts facts;
        seen[t].push_back(h->lookup(names[i], facts) ? facts.size * 10000 + facts.mtime : -1);
      }
    });
  }
  std::vector<std::int64_t> expected;
  for (const std::string& name : names) {
    host::FileFacts facts;
    expected.push_back(dir->lookup(name, facts) ? facts.size * 10000 + facts.mtime : -1);
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(expected[0], -1);
  EXPECT_EQ(expected[1], 1 * 10000 + 1001);
  EXPECT_EQ(expected.back(), -1) << "a FIFO is never listed";
  for (unsigned t = 0; t < kThreads; ++t) EXPECT_EQ(seen[t], expected) << "thread " << t;
  EXPECT_EQ(fs.handles_made(), kThreads);
  EXPECT_EQ(fs.lookup_hints(), kThreads * (names.size() - 1));
}

}  // namespace
}  // namespace talvo::testing
