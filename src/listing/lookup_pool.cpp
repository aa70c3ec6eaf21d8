#include "listing/lookup_pool.h"

#include <algorithm>
#include <system_error>

#include "host/threads.h"

namespace talvo::listing {

namespace {
// A name with a backslash, a slash or a NUL: kept apart from the common case.
[[gnu::noinline]] bool look_up_other(host::AreaDirectory& dir, const std::string& name, host::FileFacts& facts) {
  if (name.find('\\') == std::string::npos) return dir.lookup(name, facts);
  std::string path = name;
  std::replace(path.begin(), path.end(), '\\', '/');
  return dir.lookup(path, facts);
}
}  // namespace

bool look_up_listed(host::AreaDirectory& dir, const std::string& name, bool plain, host::FileFacts& facts) {
  facts.directory_error = 0;
  facts.lookup_error = 0;
  facts.outside = false;
  facts.disk_name.clear();
  return plain ? dir.lookup_plain(name, facts) : look_up_other(dir, name, facts);
}

bool start_thread(std::thread& thread, std::function<void()> work) {
  try {
    thread = std::thread(std::move(work));
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

LookupPool::LookupPool(unsigned threads, ThreadStarter starter) : count_(threads), starter_(std::move(starter)) {}

LookupPool::~LookupPool() {
  {
    host::MutexLock lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void LookupPool::submit(LookupChunk& chunk) {
  // Only the writer submits, so the threads start without a race.
  if (!started_) start_threads();
  chunk.results.assign(chunk.names.size(), LookupChunk::Result());
  if (threads_.empty()) {
    // No thread could be started (a process limit): the writer looks up.
    for (std::size_t i = 0; i < chunk.names.size(); ++i) {
      chunk.results[i].found = look_up_listed(chunk.area->dir, chunk.names[i], chunk.plain[i], chunk.results[i].facts);
    }
    host::MutexLock lock(mutex_);
    set_done(chunk, true);
    return;
  }
  {
    host::MutexLock lock(mutex_);
    set_done(chunk, chunk.names.empty());
    if (chunk.names.empty()) return;
    queue_.push_back(&chunk);
  }
  work_ready_.notify_one();
}

void LookupPool::start_threads() {
  started_ = true;
  // The threads start with every signal blocked and keep it so: a signal
  // that stops the run is taken by the writer's thread, which holds it off
  // while the outputs are put in place.
  const host::AllSignalsBlocked blocked;
  threads_.reserve(count_);
  for (unsigned id = 0; id < count_; ++id) {
    std::thread thread;
    if (!starter_(thread, [this, id] { work(id); })) break;  // fewer threads, or none: the work still gets done
    threads_.push_back(std::move(thread));
  }
}

void LookupPool::wait(LookupChunk& chunk) {
  host::MutexLock lock(mutex_);
  while (!is_done(chunk)) chunk_done_.wait(mutex_);
}

void LookupPool::work(unsigned id) {
  for (;;) {
    LookupChunk* chunk = nullptr;
    {
      host::MutexLock lock(mutex_);
      while (!stopping_ && queue_.empty()) work_ready_.wait(mutex_);
      if (queue_.empty()) return;
      chunk = queue_.front();
      queue_.pop_front();
    }
    // The chunk is this thread's until it is marked done: no lock for its
    // names and results.
    std::unique_ptr<host::AreaDirectory>& handle = chunk->area->handles[id];
    if (!handle) handle = chunk->area->dir.another();
    const std::size_t count = chunk->names.size();
    for (std::size_t i = 0; i < count; ++i) {
      for (unsigned distance = 1; distance <= 3 && i + distance < count; ++distance) {
        handle->will_look_up(chunk->names[i + distance], distance);
      }
      LookupChunk::Result& result = chunk->results[i];
      result.found = look_up_listed(*handle, chunk->names[i], chunk->plain[i], result.facts);
    }
    {
      host::MutexLock lock(mutex_);
      set_done(*chunk, true);
    }
    chunk_done_.notify_all();
  }
}

unsigned default_jobs() { return host::usable_cpus(); }

}  // namespace talvo::listing
