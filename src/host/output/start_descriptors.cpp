/*
 * Takes one snapshot of the process's open descriptors into a static set that later queries only
 * read; before the snapshot, every query answers false. Turning a path into a descriptor number
 * works on the text alone and does not consult the set.
 */
#include "host/output/start_descriptors.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <string>

#include "host/decimal_digits.h"

namespace talvo::host {

namespace {

std::set<int>& started_with() {
  static std::set<int> fds;
  return fds;
}

// Without /proc, the descriptors below this are asked one by one.
constexpr int kScanned = 1024;

}  // namespace

void record_start_descriptors() {
  std::set<int>& fds = started_with();
  fds.clear();
  if (DIR* d = opendir("/proc/self/fd")) {
    // Reading the directory takes a descriptor of its own, which shows up in the listing but is
    // gone after closedir.
    const int own = dirfd(d);
    while (struct dirent* e = readdir(d)) {
      if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
      int fd = std::atoi(e->d_name);
      if (fd != own) fds.insert(fd);
    }
    closedir(d);
    return;
  }
  for (int fd = 0; fd < kScanned; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) fds.insert(fd);
  }
}

bool open_at_start(int fd) { return started_with().count(fd) != 0; }

std::optional<int> named_descriptor(std::string_view path) {
  if (path == "/dev/stdin") return 0;
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  for (std::string_view prefix : {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/")}) {
    if (!path.starts_with(prefix)) continue;
    std::string_view digits = path.substr(prefix.size());
    // Nine digits at most keep the value within an int: 999999999 is below 2147483647.
    if (digits.empty() || digits.size() > 9) return std::nullopt;
    const DecimalDigits fd = read_decimal(digits, 999999999);
    // The number must fill the rest of the path, so /dev/fd/3/x names no descriptor.
    if (fd.length != digits.size()) return std::nullopt;
    return static_cast<int>(fd.value);
  }
  return std::nullopt;
}

}  // namespace talvo::host
