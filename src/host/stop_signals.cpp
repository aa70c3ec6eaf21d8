#include "host/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cerrno>
#include <string>

namespace talvo::host {

namespace {

// A pending file's name, kept where a signal handler may read it: a fixed
// buffer, and a flag that is set only once the name is complete.
struct PendingSlot {
  volatile std::sig_atomic_t used = 0;
  int dir = AT_FDCWD;  // the directory it is in
  char name[NAME_MAX + 1] = {};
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
    if (slot.used) unlinkat(slot.dir, slot.name, 0);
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

int make_pending_file(int dirfd, std::size_t& slot) {
  slot = kNoPending;
  install_handlers();
  StopSignalBlock block;
  std::size_t free = 0;
  while (free < g_slots.size() && g_slots[free].used) ++free;
  if (free == g_slots.size()) return -1;
  PendingSlot& pending = g_slots[free];
  // Not mkostemp: its files get mode 0600, which no default access list
  // can widen.
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[6];
    if (getentropy(random, sizeof random) != 0) return -1;
    std::string name = ".talvo-";
    for (unsigned char r : random) name += kLetters[r % (sizeof kLetters - 1)];
    std::memcpy(pending.name, name.c_str(), name.size() + 1);
    int fd = openat(dirfd, pending.name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      pending.dir = dirfd;
      pending.used = 1;
      slot = free;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

const char* pending_name(std::size_t slot) { return g_slots[slot].name; }

void forget_pending(std::size_t slot) {
  StopSignalBlock block;
  g_slots[slot].used = 0;
}

void remove_pending(std::size_t& slot) {
  if (slot == kNoPending) return;
  StopSignalBlock block;
  unlinkat(g_slots[slot].dir, g_slots[slot].name, 0);
  g_slots[slot].used = 0;
  slot = kNoPending;
}

std::size_t pending_count() {
  std::size_t n = 0;
  for (const PendingSlot& slot : g_slots) n += slot.used ? 1 : 0;
  return n;
}

}  // namespace talvo::host
