#include "host/dir_index.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace talvo::host {

namespace {
char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c; }

// Orders by folded bytes; 0 when equal without regard to case.
int compare_folded(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(fold(a[i]));
    unsigned char y = static_cast<unsigned char>(fold(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}
}  // namespace

std::unique_ptr<DirIndex> DirIndex::read(int dirfd) {
  auto index = std::make_unique<DirIndex>();
  // A second descriptor: closedir() closes the one it reads from.
  int fd = openat(dirfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    if (DIR* dir = fdopendir(fd)) {
      while (dirent* entry = readdir(dir)) {
        std::string_view name(entry->d_name);
        if (name != "." && name != "..") index->add(name);
      }
      closedir(dir);
    } else {
      close(fd);
    }
  }
  index->sort();
  return index;
}

std::unique_ptr<DirIndex> DirIndex::from_names(const std::vector<std::string>& names) {
  auto index = std::make_unique<DirIndex>();
  for (const std::string& name : names) index->add(name);
  index->sort();
  return index;
}

void DirIndex::add(std::string_view name) {
  slots_.push_back(Slot{static_cast<std::uint32_t>(text_.size()), static_cast<std::uint32_t>(name.size())});
  text_.append(name);
}

void DirIndex::sort() {
  std::sort(slots_.begin(), slots_.end(), [this](const Slot& a, const Slot& b) {
    int c = compare_folded(at(a), at(b));
    return c != 0 ? c < 0 : at(a) < at(b);
  });
  text_.shrink_to_fit();
  slots_.shrink_to_fit();
}

std::string_view DirIndex::find(std::string_view name) const {
  auto first = std::lower_bound(slots_.begin(), slots_.end(), name,
                                [this](const Slot& s, std::string_view n) { return compare_folded(at(s), n) < 0; });
  std::string_view match;
  for (auto it = first; it != slots_.end() && compare_folded(at(*it), name) == 0; ++it) {
    if (match.empty()) match = at(*it);
    if (at(*it) == name) return at(*it);
  }
  return match;
}

const DirIndex* DirIndexCache::find(const std::string& path) {
  auto it = by_path_.find(path);
  if (it == by_path_.end()) return nullptr;
  lru_.splice(lru_.begin(), lru_, it->second);
  return it->second->second.get();
}

const DirIndex* DirIndexCache::load(const std::string& path, int dirfd) {
  if (const DirIndex* cached = find(path)) return cached;
  auto index = DirIndex::read(dirfd);
  used_ += index->bytes();
  lru_.emplace_front(path, std::move(index));
  by_path_[path] = lru_.begin();
  // Keep at least the newest index, however large.
  while (used_ > budget_ && lru_.size() > 1) {
    used_ -= lru_.back().second->bytes();
    by_path_.erase(lru_.back().first);
    lru_.pop_back();
  }
  return lru_.front().second.get();
}

}  // namespace talvo::host
