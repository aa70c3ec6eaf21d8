#include "host/output/in_place_copy.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace talvo::testing {
namespace {

using Result = host::InPlaceCopy::Result;

// A disk that takes a number of bytes and then fails (ENOSPC). With
// room_again, writes go through again after the first failure, as they do
// where the old contents go back into blocks the file already has.
struct FailingWrites : host::TargetWrites {
  std::size_t room = static_cast<std::size_t>(-1);
  bool room_again = false;
  bool can_reserve = true;
  int fsync_failures = 0;  // fsyncs that fail (EIO) before they work again
  std::size_t written = 0;
  int calls = 0;

  ssize_t pwrite(int fd, const void* data, std::size_t size, off_t at) override {
    ++calls;
    if (room == 0) {
      if (room_again) room = static_cast<std::size_t>(-1);
      errno = ENOSPC;
      return -1;
    }
    std::size_t part = std::min(size, room);
    ssize_t put = ::pwrite(fd, data, part, at);
    if (put > 0) {
      room -= static_cast<std::size_t>(put);
      written += static_cast<std::size_t>(put);
    }
    return put;
  }
  int ftruncate(int fd, off_t size) override {
    ++calls;
    return ::ftruncate(fd, size);
  }
  int reserve(int fd, off_t size) override {
    if (can_reserve) return host::TargetWrites::reserve(fd, size);
    errno = EOPNOTSUPP;
    return -1;
  }
  int fsync(int fd) override {
    if (fsync_failures > 0) {
      --fsync_failures;
      errno = EIO;
      return -1;
    }
    return ::fsync(fd);
  }
};

std::string pattern(char first, std::size_t size) {
  std::string text;
  for (std::size_t i = 0; i < size; ++i) text.push_back(static_cast<char>(first + static_cast<char>(i % 23)));
  return text;
}

// The old contents in dir/TARGET and the new in dir/DATA; both open.
struct Files {
  TempDir dir;
  int data = -1;
  int target = -1;

  Files(const std::string& old_contents, const std::string& new_contents, int target_mode = O_WRONLY) {
    dir.write("TARGET", old_contents);
    dir.write("DATA", new_contents);
    data = open((dir / "DATA").c_str(), O_RDONLY | O_CLOEXEC);
    target = open((dir / "TARGET").c_str(), target_mode | O_CLOEXEC);
  }
  ~Files() {
    close(data);
    close(target);
  }
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;
};

// A block and more, so that the copy and the write-back take several writes.
const std::string kOld = pattern('a', 300000);
const std::string kLonger = pattern('A', 400000);
const std::string kShorter = pattern('A', 1000);

TEST(InPlaceCopy, TheNewContentsReplaceTheOldInPlace) {
  struct Case {
    const char* what;
    std::string old_contents;
    const std::string& new_contents;
    bool can_reserve;
    int target_mode;
  };
  const std::string empty;
  for (const Case& c : std::vector<Case>{{"longer", kOld, kLonger, true, O_WRONLY},
                                         {"longer, room written out", kOld, kLonger, false, O_WRONLY},
                                         {"shorter", kOld, kShorter, true, O_WRONLY},
                                         {"into an empty file", "", kShorter, false, O_WRONLY},
                                         {"empty", kOld, empty, true, O_WRONLY},
                                         {"target open for reading too", kOld, kLonger, true, O_RDWR}}) {
    SCOPED_TRACE(c.what);
    Files files(c.old_contents, c.new_contents, c.target_mode);
    ino_t before = 0;
    struct stat st;
    ASSERT_EQ(fstat(files.target, &st), 0);
    before = st.st_ino;
    FailingWrites writes;
    writes.can_reserve = c.can_reserve;
    host::InPlaceCopy copy =
        host::copy_in_place(files.data, static_cast<off_t>(c.new_contents.size()), files.target, writes);
    EXPECT_EQ(copy.result, Result::copied);
    EXPECT_EQ(copy.error, 0);
    EXPECT_TRUE(files.dir.read("TARGET") == c.new_contents);
    ASSERT_EQ(stat((files.dir / "TARGET").c_str(), &st), 0);
    EXPECT_EQ(st.st_ino, before);
  }
}

// Whatever fails once the copy has begun, the old contents come back whole.
TEST(InPlaceCopy, AFailedCopyWritesTheOldContentsBack) {
  struct Case {
    const char* what;
    const std::string& new_contents;
    std::size_t room;
    int fsync_failures;
    int error;
  };
  for (const Case& c : std::vector<Case>{{"a full disk in the first block", kLonger, 1000, 0, ENOSPC},
                                         {"a full disk past the old end", kLonger, 350000, 0, ENOSPC},
                                         {"a full disk, shorter contents", kShorter, 10, 0, ENOSPC},
                                         {"the new contents not on the disk", kShorter, static_cast<std::size_t>(-1), 1,
                                          EIO}}) {
    SCOPED_TRACE(c.what);
    Files files(kOld, c.new_contents);
    FailingWrites writes;
    writes.room = c.room;
    writes.room_again = true;
    writes.fsync_failures = c.fsync_failures;
    host::InPlaceCopy copy =
        host::copy_in_place(files.data, static_cast<off_t>(c.new_contents.size()), files.target, writes);
    EXPECT_EQ(copy.result, Result::restored);
    EXPECT_EQ(copy.error, c.error);
    EXPECT_EQ(copy.restore_error, 0);
    EXPECT_TRUE(files.dir.read("TARGET") == kOld);
  }
}

TEST(InPlaceCopy, AFailedWriteBackIsTold) {
  Files files(kOld, kLonger);
  FailingWrites writes;
  writes.room = 1000;  // and none again
  host::InPlaceCopy copy = host::copy_in_place(files.data, static_cast<off_t>(kLonger.size()), files.target, writes);
  EXPECT_EQ(copy.result, Result::restore_failed);
  EXPECT_EQ(copy.error, ENOSPC);
  EXPECT_EQ(copy.restore_error, ENOSPC);
}

// Where the file system cannot reserve room, it is written out past the old
// end first; when the disk is full, that is cut off and the file is as it was.
TEST(InPlaceCopy, NoRoomForTheNewContentsRefusesTheCopy) {
  Files files(kOld, kLonger);
  FailingWrites writes;
  writes.can_reserve = false;
  writes.room = 50000;
  host::InPlaceCopy copy = host::copy_in_place(files.data, static_cast<off_t>(kLonger.size()), files.target, writes);
  EXPECT_EQ(copy.result, Result::refused);
  EXPECT_EQ(copy.error, ENOSPC);
  EXPECT_TRUE(files.dir.read("TARGET") == kOld);
}

// Old contents that cannot be kept refuse the copy before the target is
// touched at all.
TEST(InPlaceCopy, OldContentsThatCannotBeSavedRefuseTheCopy) {
  Files files(kOld, kLonger);
  std::optional<std::string> tmpdir;
  if (const char* env = std::getenv("TMPDIR")) tmpdir = env;
  setenv("TMPDIR", "/nonexistent-talvo-dir", 1);
  FailingWrites writes;
  host::InPlaceCopy copy = host::copy_in_place(files.data, static_cast<off_t>(kLonger.size()), files.target, writes);
  if (tmpdir) {
    setenv("TMPDIR", tmpdir->c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  EXPECT_EQ(copy.result, Result::refused);
  EXPECT_EQ(copy.error, ENOENT);
  EXPECT_EQ(writes.calls, 0);
  EXPECT_TRUE(files.dir.read("TARGET") == kOld);
}

// A file that its user may write but not read cannot have its old contents
// kept: refused, where the same file readable is copied.
TEST(InPlaceCopy, ATargetThatMayNotBeReadIsRefused) {
  if (!running_as_root()) GTEST_SKIP() << "needs root: gives the target to nobody and copies as nobody";
  Files files(kOld, kLonger);
  ASSERT_EQ(fchown(files.target, 65534, 65534), 0);
  ASSERT_EQ(fchmod(files.target, 0222), 0);
  pid_t child = fork();
  if (child == 0) {
    if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) _exit(10);
    // As a process that nobody started would be: its /proc/self is its own.
    prctl(PR_SET_DUMPABLE, 1);
    FailingWrites writes;
    host::InPlaceCopy copy = host::copy_in_place(files.data, static_cast<off_t>(kLonger.size()), files.target, writes);
    if (copy.result != Result::refused || copy.error != EACCES || writes.calls != 0) _exit(11);
    if (fchmod(files.target, 0644) != 0) _exit(12);
    copy = host::copy_in_place(files.data, static_cast<off_t>(kLonger.size()), files.target, writes);
    _exit(copy.result == Result::copied ? 0 : 13);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no setuid, 11: not refused as unreadable, 13: not copied once readable";
  EXPECT_TRUE(files.dir.read("TARGET") == kLonger);
}

}  // namespace
}  // namespace talvo::testing
