#include "host/dir_index.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cstddef>
#include <cstring>

#include "host/ascii_case.h"

namespace talvo::host {

namespace {
// Folds the letters a to z of eight bytes at once to A to Z: a byte's high
// bit is set where it holds a lower-case letter, and 0x20 taken from it.
// No other byte changes, and no byte borrows from its neighbour.
std::uint64_t fold8(std::uint64_t w) {
  constexpr std::uint64_t ones = 0x0101010101010101ULL;
  const std::uint64_t low7 = w & (0x7F * ones);
  const std::uint64_t from_a = low7 + (0x80 - 'a') * ones;      // high bit: >= 'a'
  const std::uint64_t past_z = low7 + (0x80 - 'z' - 1) * ones;  // high bit: > 'z'
  const std::uint64_t lower = from_a & ~past_z & ~w & (0x80 * ones);
  return w - (lower >> 2);
}

// A hash of the folded bytes, eight at a time: names that match without
// regard to case hash alike. The last word of a name of eight bytes or more
// is its last eight bytes, read again where they overlap the word before.
std::uint32_t folded_hash(std::string_view name) {
  const char* p = name.data();
  const std::size_t n = name.size();
  std::uint64_t h = n;
  auto mix = [&h](std::uint64_t w) {
    h = (h ^ fold8(w)) * 0x9E3779B97F4A7C15ULL;
    h ^= h >> 29;
  };
  if (n >= 8) {
    std::uint64_t w;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      std::memcpy(&w, p + i, 8);
      mix(w);
    }
    if (i < n) {
      std::memcpy(&w, p + n - 8, 8);
      mix(w);
    }
  } else if (n >= 4) {
    std::uint32_t first;
    std::uint32_t last;
    std::memcpy(&first, p, 4);
    std::memcpy(&last, p + n - 4, 4);
    mix(static_cast<std::uint64_t>(first) << 32 | last);
  } else {
    std::uint64_t w = 0;
    for (std::size_t j = 0; j < n; ++j) w |= static_cast<std::uint64_t>(static_cast<unsigned char>(p[j])) << (8 * j);
    mix(w);
  }
  h *= 0xBF58476D1CE4E5B9ULL;
  return static_cast<std::uint32_t>(h >> 32);
}

// The fixed part of a getdents64 record before its name.
constexpr std::size_t kNameAt = offsetof(struct dirent64, d_name);

// The length of the name of a getdents64 record: the kernel ends it with a
// NUL and pads the record to eight bytes, so the NUL is within its last
// eight bytes (the padding after it may hold anything).
std::size_t record_name_length(const char* record, std::size_t record_length) {
  const char* name = record + kNameAt;
  const std::size_t room = record_length - kNameAt;
  if (room < 8) return std::strlen(name);
  // The first zero byte of the last eight, all eight looked at at once.
  constexpr std::uint64_t ones = 0x0101010101010101ULL;
  std::uint64_t w;
  std::memcpy(&w, name + room - 8, 8);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  const std::uint64_t zeros = (w - ones) & ~w & (0x80 * ones);
  return room - 8 + static_cast<std::size_t>(std::countr_zero(zeros)) / 8;
}
}  // namespace

std::unique_ptr<DirIndex> DirIndex::read(int dirfd, int* error) {
  auto failed = [error](int number) {
    if (error != nullptr) *error = number;
    return nullptr;
  };
  // A descriptor of its own that reads: dirfd may be an O_PATH one.
  const int fd = openat(dirfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return failed(errno);
  // The whole directory is read first, many entries a call, so that the
  // index is sized once and its names copied straight from the records.
  // Each call fills a block of its own: no record is ever moved.
  constexpr std::size_t kBlockSize = 64 * 1024;
  struct Block {
    std::unique_ptr<char[]> bytes;
    std::size_t used;
  };
  std::vector<Block> blocks;
  for (;;) {
    Block block{std::unique_ptr<char[]>(new char[kBlockSize]), 0};
    const ssize_t got = getdents64(fd, block.bytes.get(), kBlockSize);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int number = errno;
      close(fd);
      return failed(number);
    }
    if (got == 0) break;
    block.used = static_cast<std::size_t>(got);
    blocks.push_back(std::move(block));
  }
  close(fd);

  // Walks the names of the records, "." and ".." left out.
  auto each_name = [&blocks](auto&& take) {
    for (const Block& block : blocks) {
      for (std::size_t at = 0; at < block.used;) {
        const char* record = block.bytes.get() + at;
        const std::size_t length = reinterpret_cast<const struct dirent64*>(record)->d_reclen;
        at += length;
        const std::string_view name(record + kNameAt, record_name_length(record, length));
        if (name != "." && name != "..") take(name);
      }
    }
  };
  return of_names(each_name);
}

void DirIndex::reserve(std::size_t names, std::size_t bytes) {
  slots_.reserve(names);
  text_.reset(new char[bytes]);
  text_size_ = bytes;
  text_used_ = 0;
  // At most half full, so that probe runs stay short.
  std::size_t size = 8;
  while (size < names * 2) size *= 2;
  table_.assign(size, kNone);
}

void DirIndex::add(std::string_view name) {
  const auto offset = static_cast<std::uint32_t>(text_used_);
  const std::uint32_t hash = folded_hash(name);
  std::uint32_t& head = table_[probe(name, hash)];
  slots_.push_back(Slot{offset, static_cast<std::uint32_t>(name.size()), hash, head});
  head = static_cast<std::uint32_t>(slots_.size() - 1);
  std::memcpy(text_.get() + offset, name.data(), name.size());
  text_used_ += name.size();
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

void DirIndex::prefetch(std::string_view name, unsigned distance) const {
  if (table_.empty()) return;
  const std::uint32_t* entry = &table_[folded_hash(name) & (table_.size() - 1)];
  if (distance >= 3) {
    __builtin_prefetch(entry);
    return;
  }
  if (*entry == kNone) return;
  const Slot* slot = &slots_[*entry];
  if (distance == 2) {
    __builtin_prefetch(slot);
  } else {
    __builtin_prefetch(text_.get() + slot->offset);
  }
}

std::shared_ptr<const DirIndex> DirIndexCache::find(const std::string& path) {
  MutexLock lock(mutex_);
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

std::shared_ptr<const DirIndex> DirIndexCache::load(const std::string& path, int dirfd, int* error) {
  {
    MutexLock lock(mutex_);
    for (;;) {
      if (auto cached = find_locked(path)) return cached;
      if (reading_.count(path) == 0) break;
      // Another thread reads it; when that read fails, this one tries itself.
      read_done_.wait(mutex_);
    }
    reading_.insert(path);
  }
  // Ends the read when the reader throws; otherwise it ends below, in the
  // same hold of the lock that caches the index.
  struct EndReadOnThrow {
    DirIndexCache& cache;
    const std::string& path;
    bool ended = false;
    ~EndReadOnThrow() {
      if (ended) return;
      MutexLock lock(cache.mutex_);
      cache.end_read(path);
    }
  } on_throw{*this, path};
  std::shared_ptr<const DirIndex> index = read_(dirfd, error);
  MutexLock lock(mutex_);
  end_read(path);
  on_throw.ended = true;
  if (index) keep(path, index);
  return index;
}

void DirIndexCache::keep(const std::string& path, const std::shared_ptr<const DirIndex>& index) {
  used_ += index->bytes();
  lru_.emplace_front(path, index);
  by_path_[path] = lru_.begin();
  // Keep at least the newest index, however large.
  while (used_ > budget_ && lru_.size() > 1) {
    used_ -= lru_.back().second->bytes();
    by_path_.erase(lru_.back().first);
    lru_.pop_back();
  }
}

void DirIndexCache::end_read(const std::string& path) {
  reading_.erase(path);
  read_done_.notify_all();
}

}  // namespace talvo::host
