#include "listing/lookup_pool.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <system_error>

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
    std::lock_guard<std::mutex> lock(mutex_);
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
    chunk.done = true;
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    chunk.done = chunk.names.empty();
    if (chunk.done) return;
    queue_.push_back(&chunk);
  }
  work_ready_.notify_one();
}

void LookupPool::start_threads() {
  started_ = true;
  // The threads start with every signal blocked and keep it so: a signal
  // that stops the run is taken by the writer's thread, which holds it off
  // while the outputs are put in place.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  threads_.reserve(count_);
  for (unsigned id = 0; id < count_; ++id) {
    std::thread thread;
    if (!starter_(thread, [this, id] { work(id); })) break;  // fewer threads, or none: the work still gets done
    threads_.push_back(std::move(thread));
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void LookupPool::wait(LookupChunk& chunk) {
  std::unique_lock<std::mutex> lock(mutex_);
  chunk_done_.wait(lock, [&] { return chunk.done; });
}

void LookupPool::work(unsigned id) {
  for (;;) {
    LookupChunk* chunk = nullptr;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      work_ready_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      chunk = queue_.front();
      queue_.pop_front();
    }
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
      std::lock_guard<std::mutex> lock(mutex_);
      chunk->done = true;
    }
    chunk_done_.notify_all();
  }
}

unsigned default_jobs() {
  cpu_set_t cpus;
  if (sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_COUNT(&cpus) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&cpus));
  }
  unsigned cores = std::thread::hardware_concurrency();
  return cores > 0 ? cores : 1;
}

}  // namespace talvo::listing
