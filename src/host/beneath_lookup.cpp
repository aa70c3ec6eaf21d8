#include "host/beneath_lookup.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <deque>
#include <vector>

namespace talvo::host {

namespace {

// Enough for any honest chain of links; a loop ends here.
constexpr int kMaxLinks = 40;

// Cleared once the kernel says it has no openat2 (or a filter forbids it):
// the walk alone serves from then on.
std::atomic<bool> kernel_beneath{true};

BeneathEntry ended(BeneathEntry::Result result, int error = 0) {
  BeneathEntry entry;
  entry.result = result;
  entry.error = error;
  return entry;
}

// ENOENT and ENOTDIR say the name is not there; anything else that the
// lookup could not see.
BeneathEntry not_there_or_failed(int error) {
  if (error == ENOENT || error == ENOTDIR) return ended(BeneathEntry::Result::missing);
  return ended(BeneathEntry::Result::failed, error);
}

// The kernel's way: the directory part resolved beneath base in one call.
// Nothing when the walk must do it (no openat2, a step in another letter
// case, the leaf a link).
bool look_up_by_kernel(int base, std::string_view name, BeneathEntry& entry) {
  const std::size_t slash = name.rfind('/');
  const std::string dir_part(name.substr(0, slash));
  const std::string leaf(name.substr(slash + 1));
  if (leaf == "." || leaf == "..") {
    entry = ended(BeneathEntry::Result::missing);  // a directory, whichever
    return true;
  }
  open_how how{};
  how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  const long fd = syscall(SYS_openat2, base, dir_part.c_str(), &how, sizeof how);
  if (fd < 0) {
    switch (errno) {
      case ENOSYS:
      case EPERM:
      case E2BIG:
      case EINVAL:
        kernel_beneath.store(false, std::memory_order_relaxed);
        return false;
      case EXDEV:
        entry = ended(BeneathEntry::Result::outside);
        return true;
      case ENOENT:
      case ENOTDIR:
        return false;  // a step in another letter case, perhaps: the walk matches it
      default:
        entry = ended(BeneathEntry::Result::failed, errno);
        return true;
    }
  }
  UniqueFd dir(static_cast<int>(fd));
  struct stat st;
  if (fstatat(dir.fd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    const int error = errno;
    if (error == ENOENT) return false;
    entry = not_there_or_failed(error);
    return true;
  }
  // A link's target is walked to, beneath the base too.
  if (S_ISLNK(st.st_mode)) return false;
  entry.result = BeneathEntry::Result::found;
  entry.st = st;
  entry.dir = std::move(dir);
  entry.leaf = leaf;
  entry.disk_path = std::string(name);
  return true;
}

// The walk: one step at a time from base, each directory opened without
// following a link, each link read and its target's steps put in its place.
BeneathEntry walk(int base, const std::string& base_key, std::string_view name, const IndexOf& index_of) {
  std::deque<std::string> steps;
  push_steps_front(steps, name);
  std::vector<UniqueFd> opened;      // the directories entered, innermost last
  std::vector<std::string> entered;  // their names as on disk
  int links = 0;
  auto current = [&] { return opened.empty() ? base : opened.back().fd; };
  while (!steps.empty()) {
    std::string step = std::move(steps.front());
    steps.pop_front();
    const bool last = steps.empty();
    // Named last, either is a directory, which no lookup finds.
    if (last && (step == "." || step == "..")) return ended(BeneathEntry::Result::missing);
    if (step == ".") continue;
    if (step == "..") {
      if (opened.empty()) return ended(BeneathEntry::Result::outside);
      opened.pop_back();
      entered.pop_back();
      continue;
    }
    struct stat st;
    std::string actual = step;
    bool there = fstatat(current(), actual.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    int error = there ? 0 : errno;
    if (!there && error == ENOENT) {
      std::string key = base_key;
      for (const std::string& dir : entered) key += dir + "/";
      UniqueFd readable(openat(current(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      std::shared_ptr<const DirIndex> index = readable.fd >= 0 ? index_of(key, readable.fd) : nullptr;
      std::string_view found = index != nullptr ? index->find(step) : std::string_view();
      if (!found.empty()) {
        actual.assign(found);
        there = fstatat(current(), actual.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        error = there ? 0 : errno;
      }
    }
    if (!there) return not_there_or_failed(error);
    if (S_ISLNK(st.st_mode)) {
      std::string target;
      if (++links > kMaxLinks) return ended(BeneathEntry::Result::failed, ELOOP);
      if (!read_link(current(), actual, target)) return not_there_or_failed(errno);
      if (target.empty()) return ended(BeneathEntry::Result::missing);
      if (target.front() == '/') return ended(BeneathEntry::Result::outside);
      // A link to a directory ("x -> sub/"), named last, names no file.
      if (last && target.back() == '/') return ended(BeneathEntry::Result::missing);
      push_steps_front(steps, target);
      continue;
    }
    if (last) {
      BeneathEntry entry;
      entry.result = BeneathEntry::Result::found;
      entry.st = st;
      entry.dir = UniqueFd(openat(current(), ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
      if (entry.dir.fd < 0) return ended(BeneathEntry::Result::failed, errno);
      entry.leaf = actual;
      for (const std::string& dir : entered) entry.disk_path += dir + "/";
      entry.disk_path += actual;
      return entry;
    }
    if (!S_ISDIR(st.st_mode)) return ended(BeneathEntry::Result::missing);
    UniqueFd next(openat(current(), actual.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (next.fd < 0) return not_there_or_failed(errno);
    opened.push_back(std::move(next));
    entered.push_back(std::move(actual));
  }
  return ended(BeneathEntry::Result::missing);
}

}  // namespace

BeneathEntry look_up_beneath(int base, const std::string& base_key, std::string_view name, const IndexOf& index_of,
                             bool walk_only) {
  // A leading '/' is no way out: DOS lists name files from their own directory.
  while (!name.empty() && name.front() == '/') name.remove_prefix(1);
  if (name.empty() || name.back() == '/') return ended(BeneathEntry::Result::missing);
  BeneathEntry entry;
  if (!walk_only && name.find('/') != std::string_view::npos && kernel_beneath.load(std::memory_order_relaxed) &&
      look_up_by_kernel(base, name, entry)) {
    return entry;
  }
  return walk(base, base_key, name, index_of);
}

}  // namespace talvo::host
