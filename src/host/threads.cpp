/*
 * Wraps the calling thread's signal mask and CPU affinity in pthread and scheduler calls.
 */
#include "host/threads.h"

#include <pthread.h>
#include <sched.h>

#include <thread>

namespace talvo::host {

SignalBlock::SignalBlock(const sigset_t& signals) { pthread_sigmask(SIG_BLOCK, &signals, &before_); }

// Setting the whole old mask, not unblocking the set, keeps blocked what was blocked before.
SignalBlock::~SignalBlock() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

sigset_t AllSignalsBlocked::every_signal() {
  sigset_t all;
  sigfillset(&all);
  return all;
}

unsigned usable_cpus() {
  cpu_set_t cpus;
  if (sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_COUNT(&cpus) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&cpus));
  }
  unsigned cores = std::thread::hardware_concurrency();
  return cores > 0 ? cores : 1;
}

}  // namespace talvo::host
