#include "host/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace talvo::host {

namespace {

// A pending file's name, kept where a signal handler may read it: a fixed
// buffer, and a flag that is set only once the name is complete.
struct PendingSlot {
  volatile std::sig_atomic_t used = 0;
  char name[PATH_MAX + 1] = {};
};

// A run has a listing, a report and a few more outputs at most.
std::array<PendingSlot, 16> g_slots;

// Those whose default action ends the process without a core dump, but for
// SIGPIPE: a pipe whose reader has gone is a failed write. SIGQUIT and
// SIGXCPU (a CPU limit, ulimit -t) dump core by default, yet they are how an
// operator or a cron job's limits stop a run, not a crash.
constexpr std::array kFixedSignals = {SIGHUP,  SIGINT,    SIGQUIT, SIGUSR1, SIGUSR2,   SIGALRM, SIGTERM,
                                      SIGPOLL, SIGVTALRM, SIGPROF, SIGXCPU, SIGSTKFLT, SIGPWR};

sigset_t stop_signal_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kFixedSignals) sigaddset(&set, sig);
  // The real-time signals end the process too.
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&set, sig);
  return set;
}

extern "C" void remove_pending_and_reraise(int sig) {
  for (PendingSlot& slot : g_slots) {
    if (slot.used) unlink(slot.name);
  }
  // The signal is blocked while this runs: raised again, it ends the process
  // with its default action as soon as the handler returns.
  signal(sig, SIG_DFL);
  raise(sig);
}

// Installed once, with the first pending file.
void install_handlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  sigset_t set = stop_signal_set();
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sigismember(&set, sig) != 1) continue;
    struct sigaction old;
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = remove_pending_and_reraise;
    action.sa_mask = set;
    sigaction(sig, &action, nullptr);
  }
}

}  // namespace

StopSignalBlock::StopSignalBlock() {
  sigset_t set = stop_signal_set();
  sigprocmask(SIG_BLOCK, &set, &old_);
}

StopSignalBlock::~StopSignalBlock() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

int make_pending_file(const std::string& name_template, std::size_t& slot) {
  slot = kNoPending;
  if (name_template.size() >= sizeof(PendingSlot::name)) return -1;
  install_handlers();
  StopSignalBlock block;
  std::size_t free = 0;
  while (free < g_slots.size() && g_slots[free].used) ++free;
  if (free == g_slots.size()) return -1;
  PendingSlot& pending = g_slots[free];
  std::memcpy(pending.name, name_template.c_str(), name_template.size() + 1);
  int fd = mkostemp(pending.name, O_CLOEXEC);
  if (fd < 0) return -1;
  pending.used = 1;
  slot = free;
  return fd;
}

const char* pending_name(std::size_t slot) { return g_slots[slot].name; }

void forget_pending(std::size_t slot) {
  StopSignalBlock block;
  g_slots[slot].used = 0;
}

void remove_pending(std::size_t& slot) {
  if (slot == kNoPending) return;
  StopSignalBlock block;
  unlink(g_slots[slot].name);
  g_slots[slot].used = 0;
  slot = kNoPending;
}

std::size_t pending_count() {
  std::size_t n = 0;
  for (const PendingSlot& slot : g_slots) n += slot.used ? 1 : 0;
  return n;
}

}  // namespace talvo::host
