#include "host/replacing_output.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "host/fd_writer.h"

namespace talvo::host {

namespace {

class ReplacingOutput;

// The pending temporary files, kept where a signal handler may read them:
// fixed buffers, and a flag that is set only once the name is complete.
struct PendingSlot {
  volatile std::sig_atomic_t used = 0;
  char temp[PATH_MAX + 1] = {};
  ReplacingOutput* owner = nullptr;  // never read by the handler
};

// A run has a listing and at most one report; the spare slots are for safety.
std::array<PendingSlot, 8> g_slots;

constexpr std::array<int, 3> kCleanupSignals = {SIGINT, SIGTERM, SIGHUP};

extern "C" void remove_pending_and_reraise(int sig) {
  for (PendingSlot& slot : g_slots) {
    if (slot.used) unlink(slot.temp);
  }
  // The signal is blocked while this runs: raised again, it ends the process
  // with its default action as soon as the handler returns.
  signal(sig, SIG_DFL);
  raise(sig);
}

sigset_t cleanup_signal_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kCleanupSignals) sigaddset(&set, sig);
  return set;
}

// Installed once, when the first temporary file is made. A signal that the
// run was started with ignored stays ignored.
void install_handlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (int sig : kCleanupSignals) {
    struct sigaction old;
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = remove_pending_and_reraise;
    action.sa_mask = cleanup_signal_set();
    sigaction(sig, &action, nullptr);
  }
}

// Keeps the cleanup signals away while a slot changes, so that the handler
// never misses a file that exists nor sees a name half written.
class SignalBlock {
 public:
  SignalBlock() {
    sigset_t set = cleanup_signal_set();
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalBlock() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;

 private:
  sigset_t old_;
};

mode_t new_file_mode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

class ReplacingOutput : public Output {
 public:
  ReplacingOutput(int fd, std::size_t slot, std::string target, const std::string& name, Console& console)
      : fd_(fd), slot_(slot), target_(std::move(target)), writer_(fd, name, console) {
    g_slots[slot_].owner = this;
  }
  ~ReplacingOutput() override {
    if (fd_ >= 0) ::close(fd_);
    discard();
  }
  ReplacingOutput(const ReplacingOutput&) = delete;
  ReplacingOutput& operator=(const ReplacingOutput&) = delete;

  void write(std::string_view bytes) override {
    if (fd_ >= 0) writer_.write(bytes);
  }

  bool close() override {
    if (fd_ < 0) return !writer_.failed();
    bool ok = writer_.flush();
    // The data must be on the disk before the rename makes it the listing.
    if (ok && fsync(fd_) != 0 && errno != EINVAL) writer_.fail();
    if (::close(fd_) != 0) writer_.fail();
    fd_ = -1;
    return !writer_.failed();
  }

  bool closed() const { return fd_ < 0; }

  // Renames the closed file over the target; a failed one is discarded.
  bool commit() {
    if (!pending()) return true;
    if (writer_.failed()) {
      discard();
      return false;
    }
    SignalBlock block;
    if (rename(g_slots[slot_].temp, target_.c_str()) != 0) {
      writer_.fail();
      unlink(g_slots[slot_].temp);
    }
    release();
    return !writer_.failed();
  }

 private:
  bool pending() const { return slot_ < g_slots.size(); }

  void discard() {
    if (!pending()) return;
    SignalBlock block;
    unlink(g_slots[slot_].temp);
    release();
  }

  void release() {
    g_slots[slot_].used = 0;
    g_slots[slot_].owner = nullptr;
    slot_ = g_slots.size();
  }

  int fd_;
  std::size_t slot_;
  std::string target_;
  FdWriter writer_;
};

// The temporary file's name: hidden, beside the target.
std::string temp_template(const std::string& target) {
  std::size_t slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  return dir + ".talvo-XXXXXX";
}

}  // namespace

bool replaceable(const std::string& target, std::string& real) {
  struct stat st;
  if (stat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return false;
    struct stat lst;
    if (lstat(target.c_str(), &lst) != 0 || !S_ISLNK(lst.st_mode)) {
      real = target;
      return true;
    }
    char* resolved = realpath(target.c_str(), nullptr);
    if (resolved == nullptr) return false;
    real = resolved;
    std::free(resolved);
    return true;
  }
  if (errno != ENOENT) return false;
  // Nothing there yet; a dangling symlink is written through, as before.
  struct stat lst;
  if (lstat(target.c_str(), &lst) == 0) return false;
  real = target;
  return true;
}

std::unique_ptr<Output> start_replacement(const std::string& target, const std::string& name, Console& console) {
  // A listing that may not be written stays refused, as a file opened in
  // place would be: the rename would otherwise replace it anyway.
  if (access(target.c_str(), F_OK) == 0 && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    return nullptr;
  }
  std::string temp = temp_template(target);
  if (temp.size() >= sizeof(PendingSlot::temp)) {
    errno = ENAMETOOLONG;
    return nullptr;
  }
  install_handlers();
  SignalBlock block;
  std::size_t slot = 0;
  while (slot < g_slots.size() && g_slots[slot].used) ++slot;
  if (slot == g_slots.size()) {
    errno = EMFILE;
    return nullptr;
  }
  PendingSlot& pending = g_slots[slot];
  std::memcpy(pending.temp, temp.c_str(), temp.size() + 1);
  int fd = mkostemp(pending.temp, O_CLOEXEC);
  if (fd < 0) return nullptr;
  pending.used = 1;

  // The new file keeps the old one's permission bits (and, where allowed,
  // its owner); a file new to the directory gets the usual ones.
  struct stat st;
  if (stat(target.c_str(), &st) == 0) {
    if (fchown(fd, st.st_uid, st.st_gid) != 0) {
      // Only the owner may be kept by root; the bits below still are.
    }
    fchmod(fd, st.st_mode & 07777);
  } else {
    fchmod(fd, new_file_mode());
  }
  return std::make_unique<ReplacingOutput>(fd, slot, target, name, console);
}

bool commit_replacements() {
  bool ok = true;
  for (PendingSlot& slot : g_slots) {
    ReplacingOutput* owner = slot.owner;
    if (owner != nullptr && owner->closed() && !owner->commit()) ok = false;
  }
  return ok;
}

std::size_t pending_replacements() {
  std::size_t n = 0;
  for (const PendingSlot& slot : g_slots) n += slot.used ? 1 : 0;
  return n;
}

}  // namespace talvo::host
