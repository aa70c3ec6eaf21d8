#include "host/output/replacing_output.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/output/in_place_copy.h"
#include "support/e2e.h"
#include "support/notice_recorder.h"

namespace talvo::testing {
namespace {

// Runs child in a process of its own, which a signal is to end: returning,
// it exits with 99. Its wait status.
int status_of_child(const std::function<void()>& child) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    child();
    _exit(99);
  }
  int status = 0;
  return waitpid(pid, &status, 0) == pid ? status : -1;
}

TEST(ReplacingOutput, CommitReplacesAndKeepsPermissionBits) {
  TempDir dir;
  dir.write("OUT.TXT", "old listing");
  ASSERT_EQ(chmod((dir / "OUT.TXT").c_str(), 0640), 0);
  NoticeRecorder notices;
  host::Replacements started;
  std::unique_ptr<host::Output> out = host::start_replacement(started, dir / "OUT.TXT", "OUT.TXT", notices);
  ASSERT_TRUE(out);
  out->line("new listing");
  EXPECT_EQ(dir.read("OUT.TXT"), "old listing") << "nothing shows before the commit";
  ASSERT_TRUE(out->close());
  EXPECT_EQ(dir.read("OUT.TXT"), "old listing") << "closing alone does not replace";
  EXPECT_EQ(host::pending_replacements(), 1u);
  ASSERT_TRUE(host::commit_replacements(started));
  EXPECT_EQ(dir.read("OUT.TXT"), "new listing\r\n");
  EXPECT_EQ(mode_of(dir / "OUT.TXT"), 0640u);
  out.reset();
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"OUT.TXT"});
  EXPECT_EQ(host::pending_replacements(), 0u);
  EXPECT_EQ(notices.told, RecordedNotices{});
}

TEST(ReplacingOutput, NewFileGetsTheModeTheUmaskAllows) {
  TempDir dir;
  mode_t old_mask = umask(027);
  NoticeRecorder notices;
  host::Replacements started;
  std::unique_ptr<host::Output> out = host::start_replacement(started, dir / "NEW.TXT", "NEW.TXT", notices);
  umask(old_mask);
  ASSERT_TRUE(out);
  out->write("x");
  ASSERT_TRUE(out->close());
  ASSERT_TRUE(host::commit_replacements(started));
  EXPECT_EQ(dir.read("NEW.TXT"), "x");
  EXPECT_EQ(mode_of(dir / "NEW.TXT"), 0640u);
}

// The listing writes empty pieces that carry no data pointer at all (an
// empty indent, say); the sanitizer build checks that none reaches memcpy.
TEST(ReplacingOutput, EmptyPiecesWithoutDataAddNothing) {
  TempDir dir;
  NoticeRecorder notices;
  host::Replacements started;
  std::unique_ptr<host::Output> out = host::start_replacement(started, dir / "OUT.TXT", "OUT.TXT", notices);
  ASSERT_TRUE(out);
  out->write(std::string_view());
  out->line(std::string_view());
  out->write(std::string_view());
  ASSERT_TRUE(out->close());
  ASSERT_TRUE(host::commit_replacements(started));
  EXPECT_EQ(dir.read("OUT.TXT"), "\r\n");
}

TEST(ReplacingOutput, WithoutCommitTheOldFileStaysAndNoTemporaryFileIsLeft) {
  struct Case {
    const char* what;
    bool close_first;
    bool old_exists;
  };
  for (const Case& c : std::vector<Case>{{"destroyed while open", false, true},
                                         {"closed, never committed", true, true},
                                         {"new file, destroyed while open", false, false}}) {
    TempDir dir;
    if (c.old_exists) dir.write("OUT.TXT", "old listing");
    NoticeRecorder notices;
    host::Replacements started;
    {
      std::unique_ptr<host::Output> out = host::start_replacement(started, dir / "OUT.TXT", "OUT.TXT", notices);
      ASSERT_TRUE(out) << c.what;
      out->line("half a listing");
      if (c.close_first) {
        EXPECT_TRUE(out->close()) << c.what;
      }
    }
    EXPECT_EQ(entries(dir.path()), c.old_exists ? std::vector<std::string>{"OUT.TXT"} : std::vector<std::string>{})
        << c.what;
    if (c.old_exists) {
      EXPECT_EQ(dir.read("OUT.TXT"), "old listing") << c.what;
    }
    EXPECT_EQ(host::pending_replacements(), 0u) << c.what;
    EXPECT_TRUE(host::commit_replacements(started)) << c.what << ": nothing left to commit";
  }
}

// Nothing is started where the target cannot be written: the user lacks the
// right (checked as nobody, in a child), or no file can be made there.
TEST(ReplacingOutput, NoReplacementWhereTheTargetCannotBeWritten) {
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  dir.write("PLAIN.TXT", "plain");
  dir.write("LOCKED.TXT", "locked");
  dir.mkdir("RO");
  ASSERT_EQ(chown((dir / "LOCKED.TXT").c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod((dir / "LOCKED.TXT").c_str(), 0444), 0);
  ASSERT_EQ(chmod((dir / "RO").c_str(), 0555), 0);
  struct Case {
    std::string target;
    bool as_nobody;
  };
  const std::vector<Case> cases = {
      {dir / "PLAIN.TXT/OUT.TXT", false},
      {dir / "NODIR/OUT.TXT", false},
      {dir / "RO/NEW.TXT", true},
      {dir / "LOCKED.TXT", true},
  };
  for (const Case& c : cases) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (c.as_nobody && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
      NoticeRecorder notices;
      host::Replacements started;
      bool made = host::start_replacement(started, c.target, "OUT.TXT", notices) != nullptr;
      _exit(made ? 1 : host::pending_replacements() == 0 ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.target << ": " << status;
  }
  EXPECT_EQ(dir.read("PLAIN.TXT"), "plain");
  EXPECT_EQ(dir.read("LOCKED.TXT"), "locked");
  EXPECT_EQ(entries(dir / "RO"), std::vector<std::string>{});
}

// When an output cannot be put in place (a directory took its name
// meanwhile), a notice says why, and the outputs after it stay as they
// were.
TEST(ReplacingOutput, AFailedCommitLeavesTheLaterOutputsAsTheyWere) {
  TempDir dir;
  dir.write("KEPT.TXT", "old report");
  NoticeRecorder notices;
  host::Replacements started;
  std::unique_ptr<host::Output> first = host::start_replacement(started, dir / "NEW.TXT", "NEW.TXT", notices);
  std::unique_ptr<host::Output> second = host::start_replacement(started, dir / "KEPT.TXT", "KEPT.TXT", notices);
  ASSERT_TRUE(first && second);
  first->line("new listing");
  second->line("new report");
  ASSERT_TRUE(first->close());
  ASSERT_TRUE(second->close());
  dir.write("NEW.TXT/INSIDE", "");
  EXPECT_FALSE(host::commit_replacements(started));
  EXPECT_EQ(notices.told, (RecordedNotices{{NoticeKind::not_replaced, "NEW.TXT", "Is a directory"},
                                            {NoticeKind::left_alone, "KEPT.TXT"}}));
  EXPECT_EQ(dir.read("KEPT.TXT"), "old report");
  first.reset();
  second.reset();
  EXPECT_EQ(host::pending_replacements(), 0u);
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"KEPT.TXT", "NEW.TXT"}));
}

// An output put last goes in place after every other, though it was
// started first: where one after it fails, it stays as it was.
TEST(ReplacingOutput, AnOutputPutLastGoesInPlaceAfterTheOthers) {
  TempDir dir;
  NoticeRecorder notices;
  host::Replacements started;
  std::unique_ptr<host::Output> index = host::start_replacement(started, dir / "INDEX.HTML", "INDEX.HTML", notices);
  std::unique_ptr<host::Output> page = host::start_replacement(started, dir / "PAGE.HTML", "PAGE.HTML", notices);
  ASSERT_TRUE(index && page);
  host::put_last(*index);
  index->line("new index");
  page->line("new page");
  ASSERT_TRUE(index->close());
  ASSERT_TRUE(page->close());
  // The page cannot go in place: a directory with a file now stands there.
  dir.write("PAGE.HTML/INSIDE", "");
  EXPECT_FALSE(host::commit_replacements(started));
  EXPECT_EQ(notices.told, (RecordedNotices{{NoticeKind::not_replaced, "PAGE.HTML", "Is a directory"},
                                            {NoticeKind::left_alone, "INDEX.HTML"}}));
  index.reset();
  page.reset();
  EXPECT_FALSE(dir.exists("INDEX.HTML"));
}

// Each file system keeps its own replacements: a commit puts only its own in
// place, and one whose list is gone is dropped like any never committed.
TEST(ReplacingOutput, EachListCommitsOnlyItsOwnReplacements) {
  TempDir dir;
  dir.write("MINE.TXT", "old mine");
  dir.write("OTHER.TXT", "old other");
  NoticeRecorder notices;
  host::Replacements mine;
  auto others = std::make_unique<host::Replacements>();
  std::unique_ptr<host::Output> first = host::start_replacement(mine, dir / "MINE.TXT", "MINE.TXT", notices);
  std::unique_ptr<host::Output> second = host::start_replacement(*others, dir / "OTHER.TXT", "OTHER.TXT", notices);
  ASSERT_TRUE(first && second);
  first->write("new mine");
  second->write("new other");
  ASSERT_TRUE(first->close());
  ASSERT_TRUE(second->close());
  EXPECT_EQ(mine.started.size(), 1u);
  EXPECT_EQ(others->started.size(), 1u);

  ASSERT_TRUE(host::commit_replacements(mine));
  EXPECT_EQ(dir.read("MINE.TXT"), "new mine");
  EXPECT_EQ(dir.read("OTHER.TXT"), "old other") << "another list's output stays staged";
  EXPECT_EQ(host::pending_replacements(), 1u);

  others.reset();
  second.reset();
  EXPECT_EQ(dir.read("OTHER.TXT"), "old other");
  EXPECT_EQ(host::pending_replacements(), 0u);
  first.reset();
  EXPECT_EQ(mine.started.size(), 0u);
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"MINE.TXT", "OTHER.TXT"}));
  EXPECT_EQ(notices.told, RecordedNotices{});
}

// A signal while the file is pending removes it and still ends the process
// by that signal; the old file is untouched.
TEST(ReplacingOutput, SignalRemovesThePendingFile) {
  for (int sig : {SIGTERM, SIGINT}) {
    struct sigaction now;
    ASSERT_EQ(sigaction(sig, nullptr, &now), 0);
    if (now.sa_handler == SIG_IGN) continue;  // started ignored: it stays ignored
    TempDir dir;
    dir.write("OUT.TXT", "old listing");
    const int status = status_of_child([&] {
      NoticeRecorder notices;
      host::Replacements started;
      std::unique_ptr<host::Output> out = host::start_replacement(started, dir / "OUT.TXT", "OUT.TXT", notices);
      if (!out) return;
      out->line("half a listing");
      out->close();
      raise(sig);
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"OUT.TXT"});
    EXPECT_EQ(dir.read("OUT.TXT"), "old listing");
  }
}

// A copy in place that raises a stop signal halfway: the signal is held
// off until every output of the commit is in place, then ends the run by
// that signal, with nothing of the staging left behind.
TEST(ReplacingOutput, AStopSignalDuringTheCommitTakesEffectOnceAllIsInPlace) {
  struct SignallingWrites : host::TargetWrites {
    ssize_t pwrite(int fd, const void* data, std::size_t size, off_t at) override {
      raise(SIGTERM);
      return host::TargetWrites::pwrite(fd, data, size, at);
    }
  };
  struct sigaction now;
  ASSERT_EQ(sigaction(SIGTERM, nullptr, &now), 0);
  if (now.sa_handler == SIG_IGN) GTEST_SKIP() << "SIGTERM was ignored when the tests started";
  TempDir dir;
  dir.write("LINKED.TXT", "old linked");
  // A file of two links of the directory's owner goes in place by a copy.
  ASSERT_EQ(link((dir / "LINKED.TXT").c_str(), (dir / "SECOND.TXT").c_str()), 0);
  dir.write("LATER.TXT", "old later");
  const int status = status_of_child([&] {
    NoticeRecorder notices;
    host::Replacements started;
    SignallingWrites writes;
    started.writes = &writes;
    std::unique_ptr<host::Output> linked = host::start_replacement(started, dir / "LINKED.TXT", "LINKED.TXT", notices);
    std::unique_ptr<host::Output> later = host::start_replacement(started, dir / "LATER.TXT", "LATER.TXT", notices);
    if (!linked || !later) return;
    linked->write("new linked");
    later->write("new later");
    if (linked->close() && later->close()) host::commit_replacements(started);
  });
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_EQ(dir.read("LINKED.TXT"), "new linked");
  EXPECT_EQ(dir.read("SECOND.TXT"), "new linked");
  EXPECT_EQ(dir.read("LATER.TXT"), "new later");
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"LATER.TXT", "LINKED.TXT", "SECOND.TXT"}));
}

// The file that a copy in place writes is judged on the descriptor it is
// written through, at the commit: a hard link to another user's file put in
// the target's place after the output began is refused, in a directory
// whose owner may write it whatever its mode says.
TEST(ReplacingOutput, AHardLinkSwappedInBeforeTheCommitIsRefused) {
  if (!running_as_root()) GTEST_SKIP() << "needs root: files of other users";
  for (mode_t mode : {0755, 0555}) {
    SCOPED_TRACE(mode);
    TempDir dir;
    dir.mkdir("pub");
    dir.write("pub/OUT.TXT", "nobody's listing");
    ASSERT_EQ(chown((dir / "pub/OUT.TXT").c_str(), 65534, 65534), 0);
    ASSERT_EQ(chown((dir / "pub").c_str(), 65534, 65534), 0);
    dir.write("victim", "root's own");
    NoticeRecorder notices;
    host::Replacements started;
    std::unique_ptr<host::Output> out = host::start_replacement(started, dir / "pub/OUT.TXT", "OUT.TXT", notices);
    ASSERT_TRUE(out);
    out->write("new listing");
    ASSERT_TRUE(out->close());
    // What the directory's owner can do at any time.
    ASSERT_EQ(unlink((dir / "pub/OUT.TXT").c_str()), 0);
    ASSERT_EQ(link((dir / "victim").c_str(), (dir / "pub/OUT.TXT").c_str()), 0);
    ASSERT_EQ(chmod((dir / "pub").c_str(), mode), 0);
    EXPECT_FALSE(host::commit_replacements(started));
    EXPECT_EQ(notices.told, (RecordedNotices{{NoticeKind::refused_hard_link, "OUT.TXT", "nobody", "", 2}}));
    EXPECT_EQ(dir.read("victim"), "root's own");
  }
}

}  // namespace
}  // namespace talvo::testing
