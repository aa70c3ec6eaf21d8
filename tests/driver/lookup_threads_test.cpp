// Lookup threads change how fast a BBS is listed, never what is written.
#include "listing/lookup_pool.h"

#include <pthread.h>
#include <signal.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <thread>
#include <string>
#include <vector>

#include "driver/console_report.h"
#include "driver/run.h"
#include "driver/run_context.h"
#include "support/e2e.h"
#include "support/memory_file_system.h"
#include "text/join.h"

namespace talvo::driver {
namespace {

using listing::LookupPool;
using listing::AreaLookups;
using listing::LookupChunk;

using testing::crlf;
using testing::MemoryConsole;
using testing::MemoryFileSystem;
using testing::utc;

// A list of count entries in dir: every third file missing, every fifth
// entry with a continuation line, a heading every hundred lines.
std::string add_area(MemoryFileSystem& fs, const std::string& dir, int count, const std::string& stem) {
  std::string list;
  for (int i = 0; i < count; ++i) {
    if (i % 100 == 0) list += text::join({"-- part ", std::to_string(i / 100), " --\n"});
    std::string name = stem + std::to_string(i) + ".ZIP";
    list += name + text::join({"  file number ", std::to_string(i), "\n"});
    if (i % 5 == 0) list += "      | and more about it\n";
    if (i % 3 != 0) fs.add_sized(dir + name, 1000 + 37 * i, utc(1990 + i % 30, 1 + i % 12, 1 + i % 28));
  }
  return crlf(list);
}

// Several areas: large ones that take many chunks, one whose list is a FIFO
// (listed in its turn, never opened ahead), a parameter line that the
// lookups may not pass (the name style changes there), a missing list.
void add_bbs(MemoryFileSystem& fs) {
  fs.add("CFG", crlf("/E REP\n"
                     "LIST\n"
                     "/T\n"
                     "BIG/FILES.BBS \"Big\"\n"
                     "PIPE/FILES.BBS \"Pipe\"\n"
                     "SMALL/FILES.BBS \"Small\"\n"
                     "/F U 40\n"
                     "LONG/FILES.BBS \"Long names\"\n"
                     "MISSING/FILES.BBS \"Gone\"\n"
                     "BIG/FILES.BBS \"Big again\"\n"));
  fs.add("BIG/FILES.BBS", add_area(fs, "BIG/", 700, "B"));
  fs.add("PIPE/FILES.BBS", add_area(fs, "PIPE/", 600, "P"));
  fs.file("PIPE/FILES.BBS").regular = false;
  fs.add("SMALL/FILES.BBS", add_area(fs, "SMALL/", 4, "S"));
  fs.add("LONG/FILES.BBS", add_area(fs, "LONG/", 300, "a-rather-long-file-name-"));
}

struct Listed {
  int exit_code = -1;
  std::string listing;
  std::string report;
  std::string console;
  std::uint64_t files = 0;
  std::uint64_t missing = 0;
  unsigned handles = 0;
  unsigned hints = 0;
  unsigned opened_ahead = 0;
};

// Lists the BBS with that many lookup threads (0: no pool); startable false:
// the system gives the pool no thread at all (a limit on processes).
Listed list_bbs(unsigned threads, bool parallel, bool startable = true) {
  MemoryConsole console;
  MemoryFileSystem fs;
  add_bbs(fs);
  fs.set_parallel_lookups(parallel);
  std::optional<LookupPool> pool;
  if (threads > 0 && startable) pool.emplace(threads);
  if (threads > 0 && !startable) pool.emplace(threads, [](std::thread&, std::function<void()>) { return false; });
  Listed out;
  {
    driver::RunRequest request;
    request.config = "CFG";
    request.lookups = pool ? &*pool : nullptr;
    driver::ConsoleReport report(console);
    driver::CreatingOpener opener(fs);
    driver::Run run(fs, request, report, opener);
    out.exit_code = driver::carry_out(run);
    out.files = run.catalogue.totals.files;
    out.missing = run.catalogue.totals.missing;
  }
  out.listing = fs.written("LIST");
  out.report = fs.written("REP");
  out.console = console.text();
  out.handles = fs.handles_made();
  out.hints = fs.lookup_hints();
  out.opened_ahead = fs.opened_ahead();
  return out;
}

TEST(LookupPool, ListsAreasAsWithoutThePool) {
  const Listed alone = list_bbs(0, true);
  ASSERT_EQ(alone.exit_code, driver::kExitOk) << alone.console;
  // 700 + 600 + 4 + 300 + 700 entries, a third of them missing.
  EXPECT_EQ(alone.files + alone.missing, 2304u);
  EXPECT_EQ(alone.missing, 234u + 200u + 2u + 100u + 234u);
  EXPECT_NE(alone.listing.find("a-rather-long-file-name-299.ZIP"), std::string::npos);
  EXPECT_EQ(alone.handles, 0u);
  EXPECT_EQ(alone.opened_ahead, 0u);

  struct Case {
    unsigned threads;
    bool parallel;   // the file system lets directories be looked in from several threads
    bool startable;  // the system gives the pool its threads
  };
  for (const Case& c : std::vector<Case>{{2, true, true}, {3, true, true}, {3, false, true}, {2, true, false}}) {
    SCOPED_TRACE(std::to_string(c.threads) + (c.parallel ? " threads" : " threads, lookups on one thread only") +
                 (c.startable ? "" : ", none to be had"));
    const Listed pooled = list_bbs(c.threads, c.parallel, c.startable);
    EXPECT_EQ(pooled.exit_code, alone.exit_code);
    EXPECT_EQ(pooled.listing, alone.listing);
    EXPECT_EQ(pooled.report, alone.report);
    EXPECT_EQ(pooled.console, alone.console);
    if (c.parallel && c.startable) {
      EXPECT_GT(pooled.handles, 0u) << "the lookup threads looked names up";
      EXPECT_GT(pooled.hints, 0u);
      // Every regular list, BIG twice; the FIFO and the missing list never.
      EXPECT_EQ(pooled.opened_ahead, 4u);
    } else if (c.parallel) {
      // With no thread the writer looks every name up itself, in its own
      // directory handle, areas opened ahead among them.
      EXPECT_EQ(pooled.handles, 0u);
      EXPECT_EQ(pooled.hints, 0u);
      EXPECT_EQ(pooled.opened_ahead, 4u);
    } else {
      EXPECT_EQ(pooled.handles, 0u);
      EXPECT_EQ(pooled.opened_ahead, 0u);
    }
  }
}

// Finds every name, and tells through its facts how it was looked up: size
// 1 where the looking thread had SIGINT and SIGTERM blocked, mtime 1 where
// that thread was the writer.
class NotingDirectory : public host::AreaDirectory {
 public:
  explicit NotingDirectory(std::thread::id writer) : writer_(writer) {}
  bool lookup(const std::string&, host::FileFacts& facts) override {
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    facts.size = sigismember(&mask, SIGINT) == 1 && sigismember(&mask, SIGTERM) == 1 ? 1 : 0;
    facts.mtime = std::this_thread::get_id() == writer_ ? 1 : 0;
    return true;
  }
  bool lookup_plain(const std::string& name, host::FileFacts& facts) override { return lookup(name, facts); }
  std::unique_ptr<host::AreaDirectory> another() override { return std::make_unique<NotingDirectory>(writer_); }
  void will_look_up(const std::string&, unsigned) override {}
  std::string host_path() const override { return {}; }

 private:
  std::thread::id writer_;
};

// The lookup threads look up with every signal blocked, so that a signal
// that stops the run comes to the writer, whose mask stays as it was; with
// no thread to be had, the writer looks up itself.
TEST(LookupPool, ItsThreadsLookUpWithEverySignalBlocked) {
  struct Case {
    bool startable;
    std::int64_t blocked;  // facts.size of every lookup
    std::int64_t writer;   // facts.mtime of every lookup
  };
  for (const Case& c : std::vector<Case>{{true, 1, 0}, {false, 0, 1}}) {
    SCOPED_TRACE(c.startable ? "threads to be had" : "no thread to be had");
    std::vector<LookupChunk> chunks(3);
    bool writer_mask_kept = false;
    // The writer on a thread of its own, with no signal blocked.
    std::thread([&] {
      sigset_t none;
      sigemptyset(&none);
      pthread_sigmask(SIG_SETMASK, &none, nullptr);
      NotingDirectory dir(std::this_thread::get_id());
      AreaLookups area(dir, 2);
      std::optional<LookupPool> pool;
      if (c.startable) pool.emplace(2);
      if (!c.startable) pool.emplace(2, [](std::thread&, std::function<void()>) { return false; });
      for (LookupChunk& chunk : chunks) {
        chunk.area = &area;
        chunk.names.assign(5, "NAME.ZIP");
        chunk.plain.assign(5, 1);
        pool->submit(chunk);
      }
      for (LookupChunk& chunk : chunks) pool->wait(chunk);
      sigset_t mask;
      pthread_sigmask(SIG_BLOCK, nullptr, &mask);
      writer_mask_kept = sigismember(&mask, SIGINT) == 0 && sigismember(&mask, SIGTERM) == 0;
    }).join();
    EXPECT_TRUE(writer_mask_kept);
    for (const LookupChunk& chunk : chunks) {
      ASSERT_EQ(chunk.results.size(), 5u);
      for (const LookupChunk::Result& result : chunk.results) {
        EXPECT_TRUE(result.found);
        EXPECT_EQ(result.facts.size, c.blocked);
        EXPECT_EQ(result.facts.mtime, c.writer);
      }
    }
  }
}

}  // namespace
}  // namespace talvo::driver
