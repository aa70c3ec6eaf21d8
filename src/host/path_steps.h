#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "host/dir_index.h"

// The pieces of a walk one directory at a time, shared by the way to an
// output and the lookups beneath an area.
namespace talvo::host {

// A descriptor closed with its holder.
struct UniqueFd {
  int fd = -1;
  UniqueFd() = default;
  explicit UniqueFd(int f) : fd(f) {}
  UniqueFd(UniqueFd&& other) noexcept : fd(other.fd) { other.fd = -1; }
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd();
  // Gives the descriptor up to the caller.
  int release() {
    int f = fd;
    fd = -1;
    return f;
  }
};

// Puts the steps of path (its parts between slashes, empty ones dropped)
// before those in steps: how a link's target takes the place of the link.
void push_steps_front(std::deque<std::string>& steps, std::string_view path);

// The target of the symbolic link name in dirfd; false when it cannot be read.
bool read_link(int dirfd, const std::string& name, std::string& target);

// The index of a directory's entries by a key that names it (its path as
// walked), read from a readable descriptor of it; null when unreadable.
using IndexOf = std::function<std::shared_ptr<const DirIndex>(const std::string& key, int dirfd)>;

}  // namespace talvo::host
