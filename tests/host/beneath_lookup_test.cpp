#include "host/beneath_lookup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace talvo {
namespace {

using testing::TempDir;

std::shared_ptr<const host::DirIndex> read_index(const std::string&, int dirfd) {
  return std::shared_ptr<const host::DirIndex>(host::DirIndex::read(dirfd));
}

// The kernel's way and the walk give the same answer for every name: found
// beneath the area, not there, leading out of it, or not to be looked at.
TEST(BeneathLookup, EveryNameStaysBeneathItsDirectoryEitherWay) {
  TempDir dir;
  dir.write("SECRET.TXT", "secret");
  dir.write("AREA/IN.ZIP", "in");
  dir.write("AREA/Sub/DEEP.ZIP", "deep");
  ASSERT_EQ(symlink("..", (dir / "AREA/UP").c_str()), 0);
  ASSERT_EQ(symlink("../IN.ZIP", (dir / "AREA/Sub/back.zip").c_str()), 0);
  ASSERT_EQ(symlink("../../SECRET.TXT", (dir / "AREA/Sub/out.txt").c_str()), 0);
  ASSERT_EQ(symlink((dir / "AREA/IN.ZIP").c_str(), (dir / "AREA/Sub/abs.zip").c_str()), 0);
  ASSERT_EQ(symlink("loop", (dir / "AREA/Sub/loop").c_str()), 0);
  using R = host::BeneathEntry::Result;
  struct Case {
    const char* name;
    R result;
    const char* disk_path;  // found: the steps to it as on disk
  };
  const Case cases[] = {
      {"Sub/DEEP.ZIP", R::found, "Sub/DEEP.ZIP"},
      {"SUB/deep.zip", R::found, "Sub/DEEP.ZIP"},  // steps in another case
      {"/Sub/DEEP.ZIP", R::found, "Sub/DEEP.ZIP"}, // a leading '/' is a step from the area
      {"Sub/../IN.ZIP", R::found, "IN.ZIP"},
      {"Sub/back.zip", R::found, "IN.ZIP"},        // a link that stays inside
      {"Sub/NONE.ZIP", R::missing, ""},
      {"IN.ZIP/x", R::missing, ""},                // a file is no directory
      {"Sub/", R::missing, ""},
      {"Sub/..", R::missing, ""},
      {"Sub/../..", R::missing, ""},             // a directory, inside or not
      {"Sub/../../SECRET.TXT", R::outside, ""},
      {"SUB/../../SECRET.TXT", R::outside, ""},
      {"UP/SECRET.TXT", R::outside, ""},           // a link to a directory outside
      {"Sub/out.txt", R::outside, ""},             // a link up past the area
      {"Sub/abs.zip", R::outside, ""},             // an absolute link, even to inside
      {"Sub/loop", R::failed, ""},
  };
  const int base = open((dir / "AREA").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(base, 0);
  for (bool walk_only : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (walk_only ? " (walked)" : ""));
      host::BeneathEntry entry = host::look_up_beneath(base, dir / "AREA/", c.name, read_index, walk_only);
      EXPECT_EQ(entry.result, c.result);
      if (c.result == R::failed) {
        EXPECT_EQ(entry.error, ELOOP);
      }
      if (c.result != R::found) continue;
      EXPECT_TRUE(S_ISREG(entry.st.st_mode));
      // The kernel keeps the steps as written where it found them so.
      EXPECT_TRUE(entry.disk_path == c.disk_path || (!walk_only && entry.disk_path == c.name)) << entry.disk_path;
      struct stat there {};
      ASSERT_EQ(fstatat(entry.dir.fd, entry.leaf.c_str(), &there, AT_SYMLINK_NOFOLLOW), 0);
      EXPECT_EQ(there.st_ino, entry.st.st_ino);
    }
  }
  close(base);
}

}  // namespace
}  // namespace talvo
