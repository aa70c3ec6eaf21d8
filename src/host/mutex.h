#pragma once
#include <condition_variable>
#include <mutex>

#include "host/thread_annotations.h"

namespace talvo::host {

// std::mutex, annotated, so that clang can check what it guards
// (thread_annotations.h). Taken through MutexLock.
class CAPABILITY("mutex") Mutex {
 public:
  void lock() ACQUIRE() { native_.lock(); }
  void unlock() RELEASE() { native_.unlock(); }

 private:
  friend class CondVar;
  std::mutex native_;
};

// Holds a Mutex from its making to the end of its scope.
class SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
  ~MutexLock() RELEASE() { mutex_.unlock(); }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  Mutex& mutex_;
};

// std::condition_variable, waited on with a Mutex held.
class CondVar {
 public:
  // Lets mutex go until notified, then takes it again. It may also return
  // without a notify: the caller waits in a loop on its condition (a
  // predicate would be a lambda, which clang checks without the lock).
  void wait(Mutex& mutex) REQUIRES(mutex) {
    std::unique_lock<std::mutex> held(mutex.native_, std::adopt_lock);
    native_.wait(held);
    held.release();  // still held: the caller's
  }
  void notify_one() { native_.notify_one(); }
  void notify_all() { native_.notify_all(); }

 private:
  std::condition_variable native_;
};

}  // namespace talvo::host
