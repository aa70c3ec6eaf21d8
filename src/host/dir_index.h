#pragma once
#include <cstdint>
#include <list>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/mutex.h"
#include "host/thread_annotations.h"

namespace talvo::host {

// The entries of one directory, for matching names without regard to case
// (a to z and A to Z alike, no other byte folds). Names are kept in one block
// of text and found through a hash table on their folded bytes, so a lookup
// costs one hash and, nearly always, one comparison, whatever the size of the
// directory. Entries that fold to the same name are chained together. Once
// made it does not change: its const functions may be called from several
// threads at once.
class DirIndex {
 public:
  // Reads the entries of the open directory fd (the fd stays open and owned by
  // the caller). Null when the directory cannot be read (no read permission,
  // no descriptor left): that says nothing about which names are there. The
  // errno of that failure goes to error when given.
  static std::unique_ptr<DirIndex> read(int dirfd, int* error = nullptr);
  // Builds an index of the names that each_name(take) hands to take, one at a
  // time; each_name is called twice, to size the index and then to fill it.
  template <typename EachName>
  static std::unique_ptr<DirIndex> of_names(EachName each_name) {
    std::size_t count = 0;
    std::size_t bytes = 0;
    each_name([&](std::string_view name) {
      ++count;
      bytes += name.size();
    });
    auto index = std::make_unique<DirIndex>();
    index->reserve(count, bytes);
    each_name([&index](std::string_view name) { index->add(name); });
    return index;
  }

  // The entry named exactly so when there is one, else the first in byte order
  // of those that match without regard to case; empty when none matches.
  std::string_view find(std::string_view name) const;
  // Brings into the cache what find(name) reads: the table at distance 3,
  // then the slot its table entry names at 2, then that slot's text at 1.
  // Each step reads only what the one before brought in.
  void prefetch(std::string_view name, unsigned distance) const;
  // The memory it holds, spare room included: the cache is bounded by it.
  std::size_t bytes() const {
    return text_size_ + slots_.capacity() * sizeof(Slot) + table_.capacity() * sizeof(std::uint32_t);
  }

 private:
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;
  struct Slot {
    std::uint32_t offset;
    std::uint32_t length;
    std::uint32_t hash;        // of the folded name
    std::uint32_t next_alike;  // the next entry of the same folded name, or kNone
  };
  // Makes room for names of bytes bytes in all; add() then takes them one by
  // one, no more than that.
  void reserve(std::size_t names, std::size_t bytes);
  void add(std::string_view name);
  // The table position that holds the first entry folding like name, or the
  // empty position where such an entry would go.
  std::size_t probe(std::string_view name, std::uint32_t hash) const;
  std::string_view at(const Slot& s) const { return std::string_view(text_.get() + s.offset, s.length); }

  // The names one after the other, never filled in before they are written.
  std::unique_ptr<char[]> text_;
  std::size_t text_size_ = 0;
  std::size_t text_used_ = 0;
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> table_;  // slot numbers, kNone where empty; a power of two long
};

// The indexes of recently matched directories, by host path. Bounded in bytes
// so that memory does not grow with the number of areas; an index is dropped
// least recently used first, and read again only if it is needed again.
// Lookup threads share it: find and load may be called from any thread, at
// once. A directory is read outside the lock, by one thread, while the
// others that want the same directory wait for that read; an index handed
// out stays valid for its holder after it is dropped. The budget holds the
// indexes of the area being listed and of those opened ahead of it, for
// areas of ten thousand files, so none is read twice.
class DirIndexCache {
 public:
  // How a directory is read: DirIndex::read, or a test's. Called outside the
  // lock, on the thread that loads.
  using Reader = std::function<std::unique_ptr<DirIndex>(int dirfd, int* error)>;

  explicit DirIndexCache(std::size_t budget_bytes = 4u << 20, Reader read = &DirIndex::read)
      : budget_(budget_bytes), read_(std::move(read)) {}
  // The index of the directory at path, if it is cached.
  std::shared_ptr<const DirIndex> find(const std::string& path) EXCLUDES(mutex_);
  // Caches the index of path, read from dirfd, and returns it. Null when the
  // directory cannot be read; nothing is cached then, so a later lookup
  // tries again instead of taking every name for missing. However the read
  // ends, a throw (no memory) included, the threads that wait for it are
  // let go: they try themselves.
  std::shared_ptr<const DirIndex> load(const std::string& path, int dirfd, int* error = nullptr) EXCLUDES(mutex_);

 private:
  std::shared_ptr<const DirIndex> find_locked(const std::string& path) REQUIRES(mutex_);
  // Keeps index as the most recent, dropping the least recent beyond the budget.
  void keep(const std::string& path, const std::shared_ptr<const DirIndex>& index) REQUIRES(mutex_);
  // The read of path has ended, however: the threads waiting for it go on.
  void end_read(const std::string& path) REQUIRES(mutex_);

  using Entry = std::pair<std::string, std::shared_ptr<const DirIndex>>;
  const std::size_t budget_;
  const Reader read_;
  Mutex mutex_;
  CondVar read_done_;
  std::set<std::string> reading_ GUARDED_BY(mutex_);  // directories being read now, by some thread
  std::size_t used_ GUARDED_BY(mutex_) = 0;
  std::list<Entry> lru_ GUARDED_BY(mutex_);  // most recent first
  std::unordered_map<std::string, std::list<Entry>::iterator> by_path_ GUARDED_BY(mutex_);
};

}  // namespace talvo::host
