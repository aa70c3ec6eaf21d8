/*
 * Resolves an output path to an open directory descriptor plus a leaf name, and works out who else
 * could have put a link into such a directory. The walk keeps a queue of steps still to take and
 * one descriptor for the directory reached so far; each step is looked up relative to that
 * descriptor, and a followed link puts its target's steps at the front of the queue. It ends with
 * the last step's place, a refused link or an errno.
 */
#include "host/output/output_path.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <vector>

namespace talvo::host {

namespace {

// Enough for any honest chain of links; a loop ends here.
constexpr int kMaxLinks = 40;

OutputPlace failure(int error) {
  OutputPlace place;
  place.error = error;
  return place;
}

}  // namespace

OutputPlace open_output_place(const std::string& path, const IndexOf& index_of, bool follow_last) {
  if (path.empty() || path.back() == '/') return failure(EISDIR);
  std::deque<std::string> parts;
  push_steps_front(parts, path);
  bool absolute = path.front() == '/';
  UniqueFd dir(open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (dir.fd < 0) return failure(errno);
  // The directory's path as walked: the key of its index.
  std::string where = absolute ? "/" : "./";
  const uid_t me = geteuid();
  int links = 0;
  while (!parts.empty()) {
    std::string part = std::move(parts.front());
    parts.pop_front();
    const bool last = parts.empty();
    if (part == "." || part == "..") {
      if (last) return failure(EISDIR);
      // ".." is a directory entry, not a link: it leads to the parent of the
      // directory reached, whatever path led there.
      if (part == "..") {
        dir = UniqueFd(openat(dir.fd, "..", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (dir.fd < 0) return failure(errno);
        where += "../";
      }
      continue;
    }
    struct stat st;
    std::string name = part;
    bool found = fstatat(dir.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    int error = found ? 0 : errno;
    if (!found && error == ENOENT) {
      // An O_PATH descriptor cannot list entries, so the directory is opened again for reading.
      // Where that is not permitted, only the exact spelling can match.
      UniqueFd readable(openat(dir.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      std::shared_ptr<const DirIndex> index = readable.fd >= 0 ? index_of(where, readable.fd) : nullptr;
      std::string_view actual = index != nullptr ? index->find(part) : std::string_view();
      if (!actual.empty()) {
        name = std::string(actual);
        // The name from the index is looked up afresh, as st must describe the entry as it is now.
        found = fstatat(dir.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        error = found ? 0 : errno;
      }
    }
    if (!found) {
      // Only a missing last step is a place for a new file; a missing directory on the way is an
      // error.
      if (!last || error != ENOENT) return failure(error);
      OutputPlace place;
      place.result = OutputPlace::Result::found;
      place.dir = std::move(dir);
      place.leaf = part;
      return place;
    }
    if (S_ISLNK(st.st_mode) && (follow_last || !last)) {
      if (st.st_uid != me && st.st_uid != 0) {
        OutputPlace place;
        place.result = OutputPlace::Result::refused_link;
        place.link_owner = st.st_uid;
        return place;
      }
      std::string target;
      if (++links > kMaxLinks) return failure(ELOOP);
      if (!read_link(dir.fd, name, target)) return failure(errno);
      if (target.empty()) return failure(ENOENT);
      if (target.back() == '/' && last) return failure(EISDIR);
      // With "a/b" and a linking to "x/y", the queue goes from b to x, y, b. A relative target
      // starts from dir, which still is the directory holding the link.
      push_steps_front(parts, target);
      if (target.front() == '/') {
        dir = UniqueFd(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (dir.fd < 0) return failure(errno);
        where.assign(1, '/');
      }
      continue;
    }
    if (last) {
      OutputPlace place;
      place.result = OutputPlace::Result::found;
      place.dir = std::move(dir);
      place.leaf = name;
      place.exists = true;
      place.st = st;
      return place;
    }
    if (!S_ISDIR(st.st_mode)) return failure(ENOTDIR);
    // O_NOFOLLOW makes the open fail if the directory checked above has since been replaced by a
    // link.
    dir = UniqueFd(openat(dir.fd, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (dir.fd < 0) return failure(errno);
    where += name + "/";
  }
  return failure(EISDIR);
}

std::string in_place_link_writers(int dirfd, const struct stat& file) {
  struct stat dir;
  if (!S_ISREG(file.st_mode) || file.st_nlink <= 1 || fstat(dirfd, &dir) != 0) return {};
  // The directory's owner keeps files of its own there: a second link of
  // theirs is their own business.
  if (file.st_uid == dir.st_uid && file.st_uid != 0) return {};
  const uid_t me = geteuid();
  // The widest access is tested first: a root-owned directory of mode 0777 gives "any user", one
  // of 0775 its group, one of 0755 nothing.
  if ((dir.st_mode & S_IWOTH) != 0) return "any user";
  // Its owner may make it writable at will, whatever its mode says now.
  if (dir.st_uid != me && dir.st_uid != 0) return user_name(dir.st_uid);
  if ((dir.st_mode & S_IWGRP) != 0) {
    struct group* g = getgrgid(dir.st_gid);
    return "the group " + (g != nullptr ? std::string(g->gr_name) : std::to_string(dir.st_gid));
  }
  return {};
}

std::string user_name(uid_t uid) {
  // A failed lookup also gives null, and then the number serves, as "1000" for uid 1000.
  struct passwd* pw = getpwuid(uid);
  return pw != nullptr ? std::string(pw->pw_name) : std::to_string(uid);
}

}  // namespace talvo::host
