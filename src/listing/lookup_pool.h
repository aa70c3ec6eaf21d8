#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/file_system.h"

namespace talvo::listing {

// The directory of the area being listed, and a handle on it for each lookup
// thread: each thread opens its own, so that no descriptor is shared.
struct AreaLookups {
  AreaLookups(host::AreaDirectory& dir_, unsigned threads) : dir(dir_), handles(threads) {}
  host::AreaDirectory& dir;
  std::vector<std::unique_ptr<host::AreaDirectory>> handles;  // [thread], opened by that thread
};

// Looks a name up as a FILES.BBS gave it (after the name style) in the
// area's directory, whatever it holds: a backslash in it is a DOS separator,
// and a "C:" is just two characters of the joined path, not a drive of its own.
// plain: the name is known to hold no '\\', '/' or NUL, and is looked up as
// it stands.
bool look_up_listed(host::AreaDirectory& dir, const std::string& name, bool plain, host::FileFacts& facts);

// Starts a thread that runs work; false when the system has none to give (a
// process limit), which the pool survives.
using ThreadStarter = std::function<bool(std::thread& thread, std::function<void()> work)>;
bool start_thread(std::thread& thread, std::function<void()> work);

// A run of names of one area, to be looked up on a lookup thread.
struct LookupChunk {
  struct Result {
    bool found = false;
    host::FileFacts facts;
  };
  AreaLookups* area = nullptr;
  std::vector<std::string> names;
  // Per name: 1 when it holds no '\\', '/' or NUL (see look_up_listed).
  std::vector<std::uint8_t> plain;
  std::vector<Result> results;  // one per name, once done
  bool done = false;            // guarded by the pool
};

// Threads that look names up before the one that writes the listing needs them. Chunks
// are taken in the order they were submitted; the writer waits for each in
// its turn, so what it writes does not depend on which thread ran first.
// The threads start with the first chunk: until then the process has one
// thread, and system calls and the C library take their single-thread
// paths (a BBS of small areas never starts them).
class LookupPool {
 public:
  explicit LookupPool(unsigned threads, ThreadStarter starter = start_thread);
  ~LookupPool();
  LookupPool(const LookupPool&) = delete;
  LookupPool& operator=(const LookupPool&) = delete;

  unsigned threads() const { return count_; }
  // chunk must stay alive, and unchanged, until wait() has returned for it.
  void submit(LookupChunk& chunk);
  void wait(LookupChunk& chunk);

 private:
  void work(unsigned id);
  // Starts the threads, as many as can be had up to the count.
  void start_threads();

  unsigned count_;
  ThreadStarter starter_;
  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable chunk_done_;
  std::deque<LookupChunk*> queue_;
  bool stopping_ = false;
  bool started_ = false;
  std::vector<std::thread> threads_;
};

// The number of lookup threads when --jobs does not say: one per core that
// the run may use.
unsigned default_jobs();

}  // namespace talvo::listing
