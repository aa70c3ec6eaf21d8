#pragma once
// How an area's names travel through the lookup threads.
//
// One thread writes the listing: the writer. It reads an area's FILES.BBS in
// chunks (AreaSource; areas opened ahead of their turn too) and puts each
// chunk's names, in list order, in a LookupChunk that it submits to the pool.
// Submitted chunks queue in the order they came; a lookup thread takes the
// oldest, looks its names up through a directory handle of its own for that
// area (AreaLookups: made on that thread by AreaDirectory::another()), writes
// one result per name into the chunk and marks it done. The writer waits for
// its chunks one by one in list order and reads their results then, so what
// it writes never depends on which thread finished first.
//
// Only the writer calls submit(), wait(), threads() and the destructor. A
// chunk is the writer's until it is submitted, the pool's until wait() has
// returned for it, and the writer's again after: its names and results need
// no lock, since one thread at a time has it. The pool's mutex guards the
// queue, the stop flag and each chunk's done flag, which is how a chunk goes
// back. look_up_listed runs on any thread, each with its own handle.
//
// The threads start with the first chunk, every signal blocked: a signal that
// stops the run is taken by the writer's thread.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/file_system.h"
#include "host/mutex.h"
#include "host/thread_annotations.h"

namespace talvo::listing {

// The directory of the area being listed, and a handle on it for each lookup
// thread: each thread opens its own, so that no descriptor is shared.
struct AreaLookups {
  AreaLookups(host::AreaDirectory& dir_, unsigned threads) : dir(dir_), handles(threads) {}
  // The writer's own handle; the lookup threads only call another() on it.
  host::AreaDirectory& dir;
  std::vector<std::unique_ptr<host::AreaDirectory>> handles;  // [thread], opened and used by that thread alone
};

// Looks a name up as a FILES.BBS gave it (after the name style) in the
// area's directory, whatever it holds: a backslash in it is a DOS separator,
// and a "C:" is just two characters of the joined path, not a drive of its own.
// plain: the name is known to hold no '\\', '/' or NUL, and is looked up as
// it stands. Called on any thread, each with a handle of its own.
bool look_up_listed(host::AreaDirectory& dir, const std::string& name, bool plain, host::FileFacts& facts);

// Starts a thread that runs work; false when the system has none to give (a
// process limit), which the pool survives. Called on the writer's thread.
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

 private:
  friend class LookupPool;
  // Guarded by the pool's mutex, which clang cannot name from here: only the
  // pool touches it, through is_done and set_done.
  bool done_ = false;
};

// Threads that look names up before the writer needs them (see the top of
// this file). Until the first chunk the process has one thread, and system
// calls and the C library take their single-thread paths (a BBS of small
// areas never starts them).
class LookupPool {
 public:
  explicit LookupPool(unsigned threads, ThreadStarter starter = start_thread);
  ~LookupPool() EXCLUDES(mutex_);
  LookupPool(const LookupPool&) = delete;
  LookupPool& operator=(const LookupPool&) = delete;

  unsigned threads() const { return count_; }
  // chunk must stay alive, and unchanged, until wait() has returned for it.
  void submit(LookupChunk& chunk) EXCLUDES(mutex_);
  void wait(LookupChunk& chunk) EXCLUDES(mutex_);

 private:
  // A lookup thread's loop: id picks its handle in each area's AreaLookups.
  void work(unsigned id) EXCLUDES(mutex_);
  // Starts the threads, as many as can be had up to the count.
  void start_threads();
  bool is_done(const LookupChunk& chunk) const REQUIRES(mutex_) { return chunk.done_; }
  void set_done(LookupChunk& chunk, bool done) REQUIRES(mutex_) { chunk.done_ = done; }

  const unsigned count_;
  const ThreadStarter starter_;
  host::Mutex mutex_;
  host::CondVar work_ready_;  // a chunk queued, or the pool stops
  host::CondVar chunk_done_;  // some chunk is done
  std::deque<LookupChunk*> queue_ GUARDED_BY(mutex_);
  bool stopping_ GUARDED_BY(mutex_) = false;
  // The writer's alone: the threads never touch them.
  bool started_ = false;
  std::vector<std::thread> threads_;
};

// The number of lookup threads when --jobs does not say: one per core that
// the run may use.
unsigned default_jobs();

}  // namespace talvo::listing
