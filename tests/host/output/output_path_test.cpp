/*
 * Checks where the walk to an output file ends, by building a small tree of files, directories and
 * symbolic links and opening places in it. Each place found is judged by the inode behind its
 * directory descriptor, the leaf name and whether that entry exists; a failed one by its error
 * alone. The walk gets its directory listings through a callback, which here reads the directory
 * afresh on each call.
 */
#include "host/output/output_path.h"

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

// The inode of the directory a place ends in, to tell which one it is.
ino_t dir_inode(const host::OutputPlace& place) {
  struct stat st {};
  fstat(place.dir.fd, &st);
  return st.st_ino;
}

ino_t inode_of(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_ino;
}

// The walk ends in the directory that holds the name, at the entry there,
// links of the running user followed, names matched without regard to case.
TEST(OutputPlace, WhereTheWalkEnds) {
  TempDir dir;
  dir.write("REAL.TXT", "real");
  dir.mkdir("SUB");
  ASSERT_EQ(symlink("REAL.TXT", (dir / "LINK.TXT").c_str()), 0);
  ASSERT_EQ(symlink("SUB/NEW.TXT", (dir / "DANGLING.TXT").c_str()), 0);
  ASSERT_EQ(symlink("SUB", (dir / "TO_SUB").c_str()), 0);
  ASSERT_EQ(symlink((dir / "REAL.TXT").c_str(), (dir / "ABSOLUTE.TXT").c_str()), 0);
  // A link to itself never leads to an entry, so the walk must give up with ELOOP.
  ASSERT_EQ(symlink("LOOP", (dir / "LOOP").c_str()), 0);
  struct Case {
    std::string path;
    host::OutputPlace::Result result;
    std::string dir;  // relative to the temporary directory; "." for itself
    std::string leaf;
    bool exists;
    int error;
  };
  using R = host::OutputPlace::Result;
  // An entry that exists gives the leaf its spelling on disk (real.txt ends at REAL.TXT), while a
  // new name keeps the caller's (x.txt). SUB alone is found as an entry, but SUB/ names no file
  // and fails with EISDIR.
  const std::vector<Case> cases = {
      {dir / "REAL.TXT", R::found, ".", "REAL.TXT", true, 0},
      {dir / "real.txt", R::found, ".", "REAL.TXT", true, 0},
      {dir / "NEW.TXT", R::found, ".", "NEW.TXT", false, 0},
      {dir / "LINK.TXT", R::found, ".", "REAL.TXT", true, 0},
      {dir / "ABSOLUTE.TXT", R::found, ".", "REAL.TXT", true, 0},
      {dir / "DANGLING.TXT", R::found, "SUB", "NEW.TXT", false, 0},
      {dir / "to_sub/x.txt", R::found, "SUB", "x.txt", false, 0},
      {dir / "SUB/../REAL.TXT", R::found, ".", "REAL.TXT", true, 0},
      {dir / "SUB", R::found, ".", "SUB", true, 0},
      {dir / "NODIR/X.TXT", R::failed, "", "", false, ENOENT},
      {dir / "REAL.TXT/X.TXT", R::failed, "", "", false, ENOTDIR},
      {dir / "LOOP", R::failed, "", "", false, ELOOP},
      {dir / "SUB/", R::failed, "", "", false, EISDIR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    host::OutputPlace place = host::open_output_place(c.path, read_index);
    ASSERT_EQ(place.result, c.result);
    // The directory and leaf columns are empty for failures, so only the error is compared.
    if (c.result != R::found) {
      EXPECT_EQ(place.error, c.error);
      continue;
    }
    EXPECT_EQ(dir_inode(place), inode_of(dir / c.dir));
    EXPECT_EQ(place.leaf, c.leaf);
    EXPECT_EQ(place.exists, c.exists);
  }
}

// A relative path starts at the current directory.
TEST(OutputPlace, RelativePathsStartHere) {
  TempDir dir;
  dir.mkdir("SUB");
  std::vector<char> was(4096);
  ASSERT_NE(getcwd(was.data(), was.size()), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  host::OutputPlace place = host::open_output_place("sub/OUT.TXT", read_index);
  // The current directory belongs to the whole process, so it is put back before the result is
  // asserted: a failed assertion returns at once and would leave later tests in the temporary
  // directory. The place stays usable, as it holds a descriptor.
  ASSERT_EQ(chdir(was.data()), 0);
  ASSERT_EQ(place.result, host::OutputPlace::Result::found);
  EXPECT_EQ(dir_inode(place), inode_of(dir / "SUB"));
  EXPECT_EQ(place.leaf, "OUT.TXT");
}

}  // namespace
}  // namespace talvo
