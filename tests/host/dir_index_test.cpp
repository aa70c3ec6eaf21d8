#include "host/dir_index.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <new>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/dir_index_names.h"
#include "support/e2e.h"

namespace talvo::host {
namespace {

TEST(DirIndex, ExactFirstThenFirstFoldedInByteOrder) {
  auto index = testing::index_of_names({"readme.txt", "README.TXT", "ReadMe.txt", "tools.zip", "\xe4x.zip", "Z"});
  EXPECT_EQ(index->find("ReadMe.txt"), "ReadMe.txt");
  EXPECT_EQ(index->find("README.txt"), "README.TXT");  // 'E' < 'e': first in byte order
  EXPECT_EQ(index->find("TOOLS.ZIP"), "tools.zip");
  EXPECT_EQ(index->find("\xe4X.ZIP"), "\xe4x.zip");
  EXPECT_EQ(index->find("\xc4x.zip"), "");  // code-page letters do not fold
  EXPECT_EQ(index->find("z"), "Z");
  EXPECT_EQ(index->find("tools.zi"), "");
  EXPECT_EQ(index->find(""), "");
}

TEST(DirIndexCache, ReadsADirectoryOnceAndStaysWithinItsBudget) {
  testing::TempDir dir;
  dir.write("a/One.txt", "");
  dir.write("b/Two.txt", "");
  int a = open((dir / "a").c_str(), O_RDONLY | O_DIRECTORY);
  int b = open((dir / "b").c_str(), O_RDONLY | O_DIRECTORY);
  DirIndexCache cache(1);  // room for the newest index only
  std::shared_ptr<const DirIndex> first = cache.load("a", a);
  EXPECT_EQ(first->find("ONE.TXT"), "One.txt");
  EXPECT_EQ(cache.load("a", a), first);
  EXPECT_EQ(cache.find("a"), first);
  cache.load("b", b);
  EXPECT_EQ(cache.find("a"), nullptr);
  EXPECT_NE(cache.find("b"), nullptr);
  EXPECT_EQ(first->find("one.txt"), "One.txt");  // its holder keeps a dropped index
  close(a);
  close(b);
}

// Lookup threads that want the same directory at once share one read of it.
TEST(DirIndexCache, ThreadsShareOneReadOfADirectory) {
  testing::TempDir dir;
  dir.write("a/One.txt", "");
  int a = open((dir / "a").c_str(), O_RDONLY | O_DIRECTORY);
  DirIndexCache cache;
  std::vector<std::shared_ptr<const DirIndex>> got(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < got.size(); ++i) threads.emplace_back([&, i] { got[i] = cache.load("a", a); });
  for (std::thread& t : threads) t.join();
  ASSERT_NE(got[0], nullptr);
  for (const auto& index : got) EXPECT_EQ(index, got[0]);
  EXPECT_EQ(got[0]->find("ONE.TXT"), "One.txt");
  close(a);
}

// A directory that cannot be read says nothing about its names: no index is
// cached for it, so that the next lookup tries again.
TEST(DirIndexCache, AFailedReadIsNotCached) {
  DirIndexCache cache;
  EXPECT_EQ(cache.load("gone", -1), nullptr);
  EXPECT_EQ(cache.find("gone"), nullptr);
}

// A read that throws (no memory left) still lets go of the directory: a
// later load of it reads it again instead of waiting for ever. Checked in a
// child that an alarm ends if it waits.
TEST(DirIndexCache, AReadThatThrowsLetsTheOthersGo) {
  testing::TempDir dir;
  dir.write("a/One.txt", "");
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    alarm(30);
    int a = open((dir / "a").c_str(), O_RDONLY | O_DIRECTORY);
    bool thrown = false;
    DirIndexCache cache(4u << 20, [&thrown](int dirfd, int* error) {
      if (!thrown) {
        thrown = true;
        throw std::bad_alloc();
      }
      return DirIndex::read(dirfd, error);
    });
    try {
      cache.load("a", a);
      _exit(2);
    } catch (const std::bad_alloc&) {
    }
    std::shared_ptr<const DirIndex> index = cache.load("a", a);
    _exit(index != nullptr && index->find("ONE.TXT") == "One.txt" ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << (WIFSIGNALED(status) ? "the second load waited for ever" : "exit " + std::to_string(WEXITSTATUS(status)));
}

}  // namespace
}  // namespace talvo::host
