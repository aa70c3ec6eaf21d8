/*
 * Checks which places an output may be written to: regular files, terminals and null-like devices
 * pass, while other devices and files on the kernel's own file systems are refused. Before
 * opening, kind_refusal judges a directory descriptor, a name and the entry's stat, or null when
 * no entry exists; afterwards opened_kind_refusal judges the descriptor alone. An empty optional
 * means accepted. Devices are made-up stat records, so no device nodes are needed, but the procfs
 * and sysfs checks use the real mounts and skip what the machine lacks.
 */
#include "host/output_kind.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "support/e2e.h"

namespace talvo {
namespace {

using Kind = host::OutputNotice::Kind;

// Only the type, permissions and device number are set; all other fields stay zero, so a verdict
// can rest on nothing else in the record.
struct stat device(mode_t type, unsigned major_number, unsigned minor_number) {
  struct stat st {};
  st.st_mode = type | 0666;
  st.st_rdev = makedev(major_number, minor_number);
  return st;
}

// Judged by the entry alone, in a directory on a disk's file system.
TEST(OutputKind, OnlyTerminalsAndTheNullDevicesAmongDevices) {
  testing::TempDir dir;
  const int dirfd = open(dir.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(dirfd, 0);
  struct Case {
    const char* what;
    struct stat st;
    bool refused;
  };
  struct stat regular {};
  regular.st_mode = S_IFREG | 0644;
  // The major number alone does not decide: character device 1,3 passes while 1,5 is refused.
  // Block devices are refused in both rows.
  const Case cases[] = {
      {"a regular file", regular, false},
      {"the null device", device(S_IFCHR, 1, 3), false},
      {"/dev/full", device(S_IFCHR, 1, 7), false},
      {"a pseudo-terminal", device(S_IFCHR, 136, 2), false},
      {"/dev/tty", device(S_IFCHR, 5, 0), false},
      {"a serial line", device(S_IFCHR, 4, 64), false},
      {"/dev/mem", device(S_IFCHR, 1, 1), true},
      {"/dev/zero", device(S_IFCHR, 1, 5), true},
      {"a watchdog", device(S_IFCHR, 10, 130), true},
      {"a disk", device(S_IFBLK, 8, 0), true},
      {"a loop device", device(S_IFBLK, 7, 0), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<host::OutputRefusal> refusal = host::kind_refusal(dirfd, "OUT.TXT", &c.st);
    ASSERT_EQ(refusal.has_value(), c.refused);
    if (c.refused) {
      EXPECT_EQ(refusal->kind, Kind::refused_device);
    }
  }
  EXPECT_FALSE(host::kind_refusal(dirfd, "OUT.TXT", nullptr).has_value());  // a new file
  close(dirfd);
}

TEST(OutputKind, TheKernelsFileSystemsAreNamed) {
  struct Case {
    const char* dir;
    const char* file_system;
  };
  const Case cases[] = {{"/proc/self", "procfs"}, {"/sys/kernel", "sysfs"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    const int dirfd = open(c.dir, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dirfd < 0) {
      std::cout << "skipped (not mounted here): " << c.dir << "\n";
      continue;
    }
    // With no entry to stat, the refusal can come only from the directory's file system.
    std::optional<host::OutputRefusal> refusal = host::kind_refusal(dirfd, "talvo.json", nullptr);
    close(dirfd);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->kind, Kind::refused_kernel);
    EXPECT_EQ(refusal->reason, c.file_system);
  }
}

// A file of the kernel mounted over a file on a disk is judged as itself.
TEST(OutputKind, AKernelFileMountedElsewhereIsTheKernels) {
  if (!testing::running_as_root()) GTEST_SKIP() << "needs root: mounts a file";
  testing::TempDir dir;
  // A bind mount of a file needs an existing file as its target.
  dir.write("OUT.TXT", "");
  if (mount("/proc/self/comm", (dir / "OUT.TXT").c_str(), nullptr, MS_BIND, nullptr) != 0) {
    GTEST_SKIP() << "no bind mount here";
  }
  const int dirfd = open(dir.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  struct stat st {};
  // Taken after the mount, so it describes the procfs file, which has a regular file's mode; the
  // directory is still the temporary one.
  fstatat(dirfd, "OUT.TXT", &st, AT_SYMLINK_NOFOLLOW);
  std::optional<host::OutputRefusal> refusal = host::kind_refusal(dirfd, "OUT.TXT", &st);
  close(dirfd);
  // Unmounted before the assertions, since a failing ASSERT returns at once and would leave the
  // mount inside the temporary directory.
  umount2((dir / "OUT.TXT").c_str(), MNT_DETACH);
  ASSERT_TRUE(refusal.has_value());
  EXPECT_EQ(refusal->kind, Kind::refused_kernel);
  EXPECT_EQ(refusal->reason, "procfs");
}

// Once opened, a character device is a terminal only when the kernel says so.
TEST(OutputKind, AnOpenedDeviceIsJudgedByTheKernel) {
  const int null_device = open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(null_device, 0);
  EXPECT_FALSE(host::opened_kind_refusal(null_device).has_value());
  close(null_device);
  const int comm = open("/proc/self/comm", O_WRONLY | O_CLOEXEC);
  if (comm >= 0) {
    std::optional<host::OutputRefusal> refusal = host::opened_kind_refusal(comm);
    close(comm);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->kind, Kind::refused_kernel);
  }
}

}  // namespace
}  // namespace talvo
