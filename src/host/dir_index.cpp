#include "host/dir_index.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "host/dos_names.h"

namespace talvo::host {

namespace {
// FNV-1a over the folded bytes: names that match without regard to case hash
// alike.
std::uint32_t folded_hash(std::string_view name) {
  std::uint32_t h = 2166136261u;
  for (char c : name) {
    h ^= static_cast<unsigned char>(fold(c));
    h *= 16777619u;
  }
  return h;
}
}  // namespace

std::unique_ptr<DirIndex> DirIndex::read(int dirfd) {
  // A second descriptor: closedir() closes the one it reads from.
  int fd = openat(dirfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    close(fd);
    return nullptr;
  }
  auto index = std::make_unique<DirIndex>();
  // readdir gives null at the end and on a failure; errno tells them apart.
  for (;;) {
    errno = 0;
    dirent* entry = readdir(dir);
    if (entry == nullptr) break;
    std::string_view name(entry->d_name);
    if (name != "." && name != "..") index->add(name);
  }
  bool complete = errno == 0;
  closedir(dir);
  if (!complete) return nullptr;
  index->build_table();
  return index;
}

std::unique_ptr<DirIndex> DirIndex::from_names(const std::vector<std::string>& names) {
  auto index = std::make_unique<DirIndex>();
  for (const std::string& name : names) index->add(name);
  index->build_table();
  return index;
}

void DirIndex::add(std::string_view name) {
  slots_.push_back(Slot{static_cast<std::uint32_t>(text_.size()), static_cast<std::uint32_t>(name.size()),
                        folded_hash(name), kNone});
  text_.append(name);
}

void DirIndex::build_table() {
  text_.shrink_to_fit();
  slots_.shrink_to_fit();
  // At most half full, so that probe runs stay short.
  std::size_t size = 8;
  while (size < slots_.size() * 2) size *= 2;
  table_.assign(size, kNone);
  for (std::uint32_t i = 0; i < slots_.size(); ++i) {
    std::uint32_t& head = table_[probe(at(slots_[i]), slots_[i].hash)];
    slots_[i].next_alike = head;
    head = i;
  }
}

std::size_t DirIndex::probe(std::string_view name, std::uint32_t hash) const {
  const std::size_t mask = table_.size() - 1;
  for (std::size_t pos = hash & mask;; pos = (pos + 1) & mask) {
    std::uint32_t s = table_[pos];
    if (s == kNone || (slots_[s].hash == hash && equal_folded(at(slots_[s]), name))) return pos;
  }
}

std::string_view DirIndex::find(std::string_view name) const {
  if (table_.empty()) return {};
  const Slot* first = nullptr;
  for (std::uint32_t s = table_[probe(name, folded_hash(name))]; s != kNone; s = slots_[s].next_alike) {
    std::string_view entry = at(slots_[s]);
    if (entry == name) return entry;
    if (!first || entry < at(*first)) first = &slots_[s];
  }
  return first ? at(*first) : std::string_view();
}

std::shared_ptr<const DirIndex> DirIndexCache::find(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  return find_locked(path);
}

std::shared_ptr<const DirIndex> DirIndexCache::find_locked(const std::string& path) {
  // An area asks for its own directory again and again: no hashing for that.
  if (!lru_.empty() && lru_.front().first == path) return lru_.front().second;
  auto it = by_path_.find(path);
  if (it == by_path_.end()) return nullptr;
  lru_.splice(lru_.begin(), lru_, it->second);
  return it->second->second;
}

std::shared_ptr<const DirIndex> DirIndexCache::load(const std::string& path, int dirfd) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (auto cached = find_locked(path)) return cached;
    if (reading_.count(path) == 0) break;
    // Another thread reads it; when that read fails, this one tries itself.
    read_done_.wait(lock);
  }
  reading_.insert(path);
  lock.unlock();
  std::shared_ptr<const DirIndex> index = DirIndex::read(dirfd);
  lock.lock();
  reading_.erase(path);
  read_done_.notify_all();
  if (!index) return nullptr;
  used_ += index->bytes();
  lru_.emplace_front(path, index);
  by_path_[path] = lru_.begin();
  // Keep at least the newest index, however large.
  while (used_ > budget_ && lru_.size() > 1) {
    used_ -= lru_.back().second->bytes();
    by_path_.erase(lru_.back().first);
    lru_.pop_back();
  }
  return index;
}

}  // namespace talvo::host
