#include "host/output/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <csignal>
#include <cstring>

namespace talvo::host {

namespace {

// A staging directory as the handler finds it: fixed buffers, and a flag
// that is set only once the rest is complete.
struct StagingSlot {
  volatile std::sig_atomic_t used = 0;
  int parent = -1;
  int stage = -1;
  volatile std::uint64_t made = 0;
  char name[NAME_MAX + 1] = {};
};

// One a directory that outputs go to, whatever their number: a run with more
// output directories than this stages the rest under TMPDIR.
std::array<StagingSlot, 256> g_slots;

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

extern "C" void remove_staged_and_reraise(int sig) {
  char entry[24];
  for (StagingSlot& slot : g_slots) {
    if (!slot.used) continue;
    for (std::uint64_t n = 1; n <= slot.made; ++n) {
      staged_entry_name(n, entry);
      unlinkat(slot.stage, entry, 0);
    }
    unlinkat(slot.parent, slot.name, AT_REMOVEDIR);
  }
  // The signal is blocked while this runs: raised again, it ends the process
  // with its default action as soon as the handler returns.
  signal(sig, SIG_DFL);
  raise(sig);
}

// Installed once, with the first staging directory.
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
    action.sa_handler = remove_staged_and_reraise;
    action.sa_mask = set;
    sigaction(sig, &action, nullptr);
  }
}

}  // namespace

sigset_t StopSignalBlock::signals() { return stop_signal_set(); }

void staged_entry_name(std::uint64_t n, char* out) {
  char digits[21];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  for (int i = 0; i < count; ++i) out[i] = digits[count - 1 - i];
  out[count] = '\0';
}

std::size_t hold_staging(int parent_fd, const char* name, int stage_fd) {
  install_handlers();
  StopSignalBlock block;
  const std::size_t length = std::strlen(name);
  if (length > NAME_MAX) return kNoStaging;
  for (std::size_t i = 0; i < g_slots.size(); ++i) {
    StagingSlot& slot = g_slots[i];
    if (slot.used) continue;
    slot.parent = parent_fd;
    slot.stage = stage_fd;
    slot.made = 0;
    std::memcpy(slot.name, name, length + 1);
    slot.used = 1;
    return i;
  }
  return kNoStaging;
}

void set_staged_count(std::size_t slot, std::uint64_t made) {
  StopSignalBlock block;
  g_slots[slot].made = made;
}

void release_staging(std::size_t slot) {
  if (slot == kNoStaging) return;
  StopSignalBlock block;
  g_slots[slot].used = 0;
}

}  // namespace talvo::host
