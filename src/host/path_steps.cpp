/*
 * Holds the ownership rule of a descriptor and the text handling that lets a walk replace a link
 * by its target's steps.
 */
#include "host/path_steps.h"

#include <unistd.h>

#include <vector>

namespace talvo::host {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    if (fd >= 0) close(fd);
    fd = other.release();
  }
  return *this;
}

UniqueFd::~UniqueFd() {
  if (fd >= 0) close(fd);
}

void push_steps_front(std::deque<std::string>& steps, std::string_view path) {
  std::vector<std::string> split;
  for (std::size_t i = 0; i <= path.size();) {
    std::size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    if (j > i) split.emplace_back(path.substr(i, j - i));
    i = j + 1;
  }
  // Inserted as one block to keep their order: x/y put before c gives x, y, c.
  steps.insert(steps.begin(), split.begin(), split.end());
}

bool read_link(int dirfd, const std::string& name, std::string& target) {
  std::vector<char> buf(256);
  for (;;) {
    ssize_t got = readlinkat(dirfd, name.c_str(), buf.data(), buf.size());
    if (got < 0) return false;
    // readlinkat cuts a long target without an error, so a completely filled buffer may be
    // incomplete and is doubled, 256 to 512 and on.
    if (static_cast<std::size_t>(got) < buf.size()) {
      target.assign(buf.data(), static_cast<std::size_t>(got));
      return true;
    }
    buf.resize(buf.size() * 2);
  }
}

}  // namespace talvo::host
