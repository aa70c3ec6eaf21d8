// A listing written in place on a real file system that cannot reserve room
// (ext2, on a loop device) and has none left: the old listing stays whole
// under both its names. Needs root, mkfs.ext2, losetup and mount; the tests
// here run one at a time (the loop devices are the machine's).
#include <sys/statvfs.h>

#include <gtest/gtest.h>

#include <string>

#include "support/e2e.h"
#include "text/join.h"

namespace talvo::testing {
namespace {

// The system tools live in sbin, which a user's PATH may lack.
RunResult system_tool(const std::string& command, const std::string& dir) {
  return run_shell(text::join({"PATH=/usr/sbin:/sbin:$PATH; ", command}), dir);
}

// A small ext2 image in dir, on a loop device, mounted on dir/mnt. Unmounted
// and detached however the test ends. ready() is false, with why() saying
// why, where this machine cannot do it.
class Ext2Mount {
 public:
  explicit Ext2Mount(const TempDir& dir) : dir_(dir) {
    if (!running_as_root()) {
      why_ = "needs root: mounts a file system";
      return;
    }
    // 1 KiB blocks, none kept for root, so that a full disk is full to the run too.
    RunResult made = system_tool("truncate -s 1M ext2.img && mkfs.ext2 -q -F -m 0 -b 1024 ext2.img", dir_.path());
    if (made.exit_code != 0) {
      why_ = "mkfs.ext2 does not work here: " + made.err;
      return;
    }
    RunResult loop = system_tool("losetup --find --show ext2.img", dir_.path());
    if (loop.exit_code != 0 || loop.out.empty()) {
      why_ = "losetup does not work here: " + loop.err;
      return;
    }
    device_ = loop.out.substr(0, loop.out.find('\n'));
    dir_.mkdir("mnt");
    RunResult mounted = system_tool("mount -t ext2 " + device_ + " mnt", dir_.path());
    if (mounted.exit_code != 0) {
      why_ = "mount does not work here: " + mounted.err;
      return;
    }
    mounted_ = true;
  }
  ~Ext2Mount() {
    if (mounted_ && system_tool("umount mnt", dir_.path()).exit_code != 0) {
      system_tool("umount -l mnt", dir_.path());
    }
    if (!device_.empty()) system_tool("losetup -d " + device_, dir_.path());
  }
  Ext2Mount(const Ext2Mount&) = delete;
  Ext2Mount& operator=(const Ext2Mount&) = delete;

  bool ready() const { return mounted_; }
  const std::string& why() const { return why_; }

 private:
  const TempDir& dir_;
  std::string device_;
  std::string why_;
  bool mounted_ = false;
};

TEST(FullDisk, AListingWrittenInPlaceThatCannotFitKeepsItsOldContents) {
  TempDir dir;
  Ext2Mount ext2(dir);
  if (!ext2.ready()) GTEST_SKIP() << ext2.why();

  // An old listing of two memory pages and more, so that the copy's first
  // write goes into blocks the file has and only a later one meets the full
  // disk; a new listing three times as long.
  std::string old_listing;
  for (int i = 0; old_listing.size() < 8500; ++i) old_listing += text::join({"OLD", std::to_string(i), ".ZIP old\r\n"});
  std::string list;
  for (int i = 0; i < 300; ++i) {
    std::string name = text::join({"FILE", std::to_string(i), ".ZIP"});
    list += text::join({name, " a description long enough to need many blocks\r\n"});
    dir.make_file("A/" + name, 1, "2001-01-01 00:00");
  }
  dir.write("A/FILES.BBS", list);
  dir.write("mnt/ALLFILES.TXT", old_listing);
  // A second link: the listing must be written in place to keep it.
  ASSERT_EQ(system_tool("ln mnt/ALLFILES.TXT mnt/LINK.TXT", dir.path()).exit_code, 0);
  // Full to the last block.
  system_tool("dd if=/dev/zero of=mnt/FILL bs=1024 2>/dev/null; sync", dir.path());
  struct statvfs fs;
  ASSERT_EQ(statvfs((dir / "mnt").c_str(), &fs), 0);
  ASSERT_EQ(fs.f_bfree, 0u);
  dir.write("cfg", "mnt/ALLFILES.TXT\r\nA/FILES.BBS\r\n");

  RunResult r = run_talvo({"cfg"}, dir.path());
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_NE(r.err.find("\nUnable to replace mnt/ALLFILES.TXT: No space left on device\n"), std::string::npos) << r.err;
  EXPECT_TRUE(dir.read("mnt/ALLFILES.TXT") == old_listing);
  EXPECT_TRUE(dir.read("mnt/LINK.TXT") == old_listing);

  // With room made, the same run puts the new listing in under both names.
  ASSERT_EQ(system_tool("rm mnt/FILL", dir.path()).exit_code, 0);
  RunResult again = run_talvo({"cfg"}, dir.path());
  EXPECT_EQ(again.exit_code, 0) << again.err;
  EXPECT_NE(dir.read("mnt/ALLFILES.TXT").find("FILE299.ZIP"), std::string::npos);
  EXPECT_TRUE(dir.read("mnt/LINK.TXT") == dir.read("mnt/ALLFILES.TXT"));
}

}  // namespace
}  // namespace talvo::testing
