#include "host/threads.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <future>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace talvo::host {
namespace {

// Signals that stop a run, and two that none of TALVO's code handles.
const std::vector<int> kSignals = {SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE, SIGTERM};

// Those of kSignals that the calling thread has blocked.
std::vector<int> blocked_here() {
  sigset_t mask;
  pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  std::vector<int> blocked;
  for (int signal : kSignals) {
    if (sigismember(&mask, signal) == 1) blocked.push_back(signal);
  }
  return blocked;
}

// On a thread of its own, which had SIGUSR2 blocked before: every signal
// blocked in the scope and in a thread started there, for all its life; the
// mask as it was after the scope, and in a thread started then.
TEST(AllSignalsBlocked, BlocksEverySignalInItsScopeAndInThreadsStartedThere) {
  std::vector<int> before, inside, started_inside, after, started_after;
  std::thread([&] {
    sigset_t usr2;
    sigemptyset(&usr2);
    sigaddset(&usr2, SIGUSR2);
    pthread_sigmask(SIG_SETMASK, &usr2, nullptr);
    before = blocked_here();
    std::promise<void> scope_ended;
    std::thread started;
    {
      const AllSignalsBlocked blocked;
      inside = blocked_here();
      started = std::thread([&started_inside, ended = scope_ended.get_future()] {
        ended.wait();
        started_inside = blocked_here();
      });
    }
    after = blocked_here();
    scope_ended.set_value();
    started.join();
    std::thread([&] { started_after = blocked_here(); }).join();
  }).join();
  const std::vector<int> only_usr2 = {SIGUSR2};
  EXPECT_EQ(before, only_usr2);
  EXPECT_EQ(inside, kSignals);
  EXPECT_EQ(started_inside, kSignals) << "after the scope that started it";
  EXPECT_EQ(after, only_usr2);
  EXPECT_EQ(started_after, only_usr2);
}

// A thread kept to one CPU, or to two, counts that many, whatever the
// machine has.
TEST(UsableCpus, CountsTheCpusTheThreadMayRunOn) {
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  std::vector<int> cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &allowed)) cpus.push_back(cpu);
  }
  for (std::size_t count : {std::size_t{1}, std::size_t{2}}) {
    if (count > cpus.size()) break;  // a machine of one CPU: that row alone
    unsigned got = 0;
    std::thread([&] {
      cpu_set_t some;
      CPU_ZERO(&some);
      for (std::size_t i = 0; i < count; ++i) CPU_SET(cpus[i], &some);
      if (sched_setaffinity(0, sizeof some, &some) == 0) got = usable_cpus();
    }).join();
    EXPECT_EQ(got, count);
  }
}

}  // namespace
}  // namespace talvo::host
