#include "host/output_kind.h"

#include <fcntl.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace talvo::host {

namespace {

// The file systems of the kernel, by their magic numbers (linux/magic.h).
const char* kernel_file_system(int fd) {
  struct statfs fs;
  if (fstatfs(fd, &fs) != 0) return nullptr;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x9FA0UL: return "procfs";
    case 0x62656572UL: return "sysfs";
    case 0x64626720UL: return "debugfs";
    case 0x74726163UL: return "tracefs";
    case 0x73636673UL: return "securityfs";
    case 0x62656570UL: return "configfs";
    case 0x27E0EBUL: return "cgroup";
    case 0x63677270UL: return "cgroup2";
    case 0xDE5E81E4UL: return "efivarfs";
    case 0xCAFE4A11UL: return "bpf";
    default: return nullptr;
  }
}

// The character devices that take any bytes and do nothing more with them:
// the null device, and /dev/full, whose every write fails (a full disk).
constexpr unsigned kMemoryDevices = 1;  // the major number of /dev/null, /dev/zero, /dev/full
constexpr unsigned kNullDevice = 3;
constexpr unsigned kFullDevice = 7;

bool harmless_sink(dev_t rdev) {
  return major(rdev) == kMemoryDevices && (minor(rdev) == kNullDevice || minor(rdev) == kFullDevice);
}

// The character devices that are terminals, by their major numbers: virtual
// consoles and serial lines, /dev/tty and /dev/console, pseudo-terminals,
// USB serial adapters. Judged without opening them.
bool terminal_major(dev_t rdev) {
  const unsigned m = major(rdev);
  return m == 3 || m == 4 || m == 5 || (m >= 136 && m <= 143) || m == 166 || m == 188 || m == 204;
}

std::optional<OutputRefusal> device_refusal() {
  return OutputRefusal{OutputNotice::Kind::refused_device, {}, 0};
}

}  // namespace

bool is_null_device(const struct stat& st) {
  return S_ISCHR(st.st_mode) && major(st.st_rdev) == kMemoryDevices && minor(st.st_rdev) == kNullDevice;
}

std::optional<OutputRefusal> kind_refusal(int dirfd, const std::string& leaf, const struct stat* st) {
  if (const char* kernel = kernel_file_system(dirfd)) {
    return OutputRefusal{OutputNotice::Kind::refused_kernel, kernel, 0};
  }
  if (st == nullptr) return std::nullopt;
  // Opened as a path only: nothing of the file itself is touched.
  const int entry = openat(dirfd, leaf.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  const char* kernel = entry >= 0 ? kernel_file_system(entry) : nullptr;
  if (entry >= 0) close(entry);
  if (kernel != nullptr) return OutputRefusal{OutputNotice::Kind::refused_kernel, kernel, 0};
  if (S_ISBLK(st->st_mode)) return device_refusal();
  if (S_ISCHR(st->st_mode) && !harmless_sink(st->st_rdev) && !terminal_major(st->st_rdev)) return device_refusal();
  return std::nullopt;
}

std::optional<OutputRefusal> opened_kind_refusal(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return device_refusal();
  if (const char* kernel = kernel_file_system(fd)) {
    return OutputRefusal{OutputNotice::Kind::refused_kernel, kernel, 0};
  }
  if (S_ISBLK(st.st_mode)) return device_refusal();
  if (S_ISCHR(st.st_mode) && !harmless_sink(st.st_rdev) && isatty(fd) == 0) return device_refusal();
  return std::nullopt;
}

}  // namespace talvo::host
