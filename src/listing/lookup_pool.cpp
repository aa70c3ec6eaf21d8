#include "listing/lookup_pool.h"

#include <sched.h>

namespace talvo::listing {

LookupPool::LookupPool(unsigned threads) : count_(threads) {}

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
  if (threads_.empty()) {
    threads_.reserve(count_);
    for (unsigned id = 0; id < count_; ++id) threads_.emplace_back([this, id] { work(id); });
  }
  chunk.results.assign(chunk.names.size(), LookupChunk::Result());
  {
    std::lock_guard<std::mutex> lock(mutex_);
    chunk.done = chunk.names.empty();
    if (chunk.done) return;
    queue_.push_back(&chunk);
  }
  work_ready_.notify_one();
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
    for (std::size_t i = 0; i < chunk->names.size(); ++i) {
      LookupChunk::Result& result = chunk->results[i];
      result.found = handle->lookup(chunk->names[i], result.facts);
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
