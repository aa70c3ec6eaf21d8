#include "host/replacing_output.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/output_notice.h"
#include "host/fd_writer.h"
#include "host/input_files.h"
#include "host/paths.h"
#include "host/temp_file.h"

namespace talvo::host {

namespace {

// The temporary files beside targets, kept where a signal handler may read
// them: fixed buffers, and a flag that is set only once the name is complete.
struct PendingSlot {
  volatile std::sig_atomic_t used = 0;
  int dir = AT_FDCWD;  // the directory it is in, open while the slot is used
  char temp[NAME_MAX + 1] = {};
};

// A run has a listing, a report and a few more outputs at most.
std::array<PendingSlot, 16> g_slots;
constexpr std::size_t kNoSlot = g_slots.size();

constexpr std::array<int, 4> kStopSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void remove_pending_and_reraise(int sig) {
  for (PendingSlot& slot : g_slots) {
    if (slot.used) unlinkat(slot.dir, slot.temp, 0);
  }
  // The signal is blocked while this runs: raised again, it ends the process
  // with its default action as soon as the handler returns.
  signal(sig, SIG_DFL);
  raise(sig);
}

sigset_t stop_signal_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kStopSignals) sigaddset(&set, sig);
  return set;
}

// Installed once, when the first temporary file is made. A signal that the
// run was started with ignored stays ignored.
void install_handlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (int sig : kStopSignals) {
    struct sigaction old;
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = remove_pending_and_reraise;
    action.sa_mask = stop_signal_set();
    sigaction(sig, &action, nullptr);
  }
}

// Keeps the stop signals away while a slot changes, so that the handler never
// misses a file that exists nor sees a name half written; and while the
// outputs go in place, so that a run is never stopped halfway through that.
class SignalBlock {
 public:
  SignalBlock() {
    sigset_t set = stop_signal_set();
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalBlock() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;

 private:
  sigset_t old_;
};

// A new file made with these bits gets what any new file there gets: the
// umask, or the directory's default access list, applied by the kernel.
constexpr mode_t kNewFileMode = 0666;

// An empty temporary file in the directory dirfd, beside the target, its
// name kept in a slot for the signal handler. -1 when none can be made.
int sibling_temp(int dirfd, std::size_t& slot) {
  install_handlers();
  SignalBlock block;
  slot = 0;
  while (slot < g_slots.size() && g_slots[slot].used) ++slot;
  if (slot == kNoSlot) return -1;
  PendingSlot& pending = g_slots[slot];
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[6];
    if (getentropy(random, sizeof random) != 0) break;
    std::string temp = ".talvo-";
    for (unsigned char r : random) temp += kLetters[r % (sizeof kLetters - 1)];
    std::memcpy(pending.temp, temp.c_str(), temp.size() + 1);
    int fd = openat(dirfd, pending.temp, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
    if (fd >= 0) {
      pending.dir = dirfd;
      pending.used = 1;
      return fd;
    }
    if (errno != EEXIST) break;
  }
  slot = kNoSlot;
  return -1;
}

void remove_sibling(std::size_t& slot) {
  if (slot == kNoSlot) return;
  SignalBlock block;
  unlinkat(g_slots[slot].dir, g_slots[slot].temp, 0);
  g_slots[slot].used = 0;
  slot = kNoSlot;
}

// Extended attributes other than the security labels that every new file gets
// anyway: ACLs and user attributes, which a renamed file would lose.
bool has_own_attributes(int fd) {
  ssize_t size = flistxattr(fd, nullptr, 0);
  if (size <= 0) return false;
  std::vector<char> names(static_cast<std::size_t>(size));
  size = flistxattr(fd, names.data(), names.size());
  for (ssize_t at = 0; at < size;) {
    std::string_view name(names.data() + at);
    if (!name.starts_with("security.")) return true;
    at += static_cast<ssize_t>(name.size()) + 1;
  }
  return false;
}

// Whether renaming a new file over the existing target keeps it as it was,
// as far as can be told before trying: one link, no attributes of its own,
// and a directory that lets this user rename over it (a sticky directory lets
// only the file's owner, the directory's owner and root).
bool rename_keeps_file(int dirfd, const struct stat& st, int fd) {
  if (st.st_nlink != 1 || has_own_attributes(fd)) return false;
  struct stat dir;
  if (fstat(dirfd, &dir) != 0) return false;
  uid_t me = geteuid();
  return (dir.st_mode & S_ISVTX) == 0 || me == 0 || me == st.st_uid || me == dir.st_uid;
}

}  // namespace

class ReplacingOutput : public Output {
 public:
  ReplacingOutput(Replacements& started, int data_fd, std::size_t slot, int target_fd, int dir_fd, std::string leaf,
                  const std::string& name, OutputNotices& notices, const InputFiles* inputs)
      : started_(&started),
        data_fd_(data_fd),
        slot_(slot),
        target_fd_(target_fd),
        is_new_(target_fd < 0),
        dir_fd_(dir_fd),
        leaf_(std::move(leaf)),
        name_(name),
        notices_(notices),
        inputs_(inputs),
        writer_(data_fd, name, notices) {
    started_->started.push_back(this);
  }
  ~ReplacingOutput() override {
    ::close(data_fd_);
    if (target_fd_ >= 0) ::close(target_fd_);
    remove_sibling(slot_);
    // A new file made for a commit that then failed elsewhere: no output.
    if (made_at_check_ && !placed_) unlinkat(dir_fd_, leaf_.c_str(), 0);
    ::close(dir_fd_);
    if (started_ != nullptr) {
      std::vector<ReplacingOutput*>& started = started_->started;
      started.erase(std::find(started.begin(), started.end(), this));
    }
  }
  ReplacingOutput(const ReplacingOutput&) = delete;
  ReplacingOutput& operator=(const ReplacingOutput&) = delete;

  void write(std::string_view bytes) override {
    if (!closed_) writer_.write(bytes);
  }

  bool close() override {
    if (closed_) return !writer_.failed();
    closed_ = true;
    // The data must be on the disk before a rename makes it the listing.
    if (writer_.flush() && slot_ != kNoSlot && fsync(data_fd_) != 0 && errno != EINVAL) writer_.fail();
    return !writer_.failed();
  }

  bool closed() const { return closed_; }
  bool is_new() const { return is_new_; }
  bool placed() const { return placed_; }

  // Everything that can be found wrong before any file is touched; told on
  // its notices. True when the output may go in place.
  bool check() {
    if (writer_.failed()) return false;  // told as it happened
    struct stat st;
    bool read_by_run = inputs_ != nullptr && ((target_fd_ >= 0 && fstat(target_fd_, &st) == 0 && inputs_->holds(st)) ||
                                              (fstatat(dir_fd_, leaf_.c_str(), &st, 0) == 0 && inputs_->holds(st)));
    if (read_by_run) {
      tell(OutputNotice::Kind::refused_input);
      return false;
    }
    // A new file whose contents wait elsewhere is made now, before any old
    // file is touched: where it cannot be (no inode left), all stay as they were.
    if (is_new_ && slot_ == kNoSlot && target_fd_ < 0) {
      target_fd_ = openat(dir_fd_, leaf_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                          kNewFileMode);
      if (target_fd_ < 0) return unable(errno);
      made_at_check_ = true;
    }
    struct stat data;
    if (fstat(data_fd_, &data) != 0) return unable(errno);
    size_ = data.st_size;
    // Room for the copy is taken now, so that a full disk cannot leave the
    // old file half overwritten; file systems that cannot say are trusted.
    if (slot_ == kNoSlot && target_fd_ >= 0 && size_ > 0 && fallocate(target_fd_, FALLOC_FL_KEEP_SIZE, 0, size_) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS) {
      return unable(errno);
    }
    return true;
  }

  // Puts the new contents in place: by rename when that keeps the file, else
  // by copying them into it. Told as a notice when it fails.
  bool put_in_place() {
    if (slot_ != kNoSlot) {
      if (renameat(dir_fd_, g_slots[slot_].temp, dir_fd_, leaf_.c_str()) == 0) {
        g_slots[slot_].used = 0;
        slot_ = kNoSlot;
        placed_ = true;
        return true;
      }
      // Refused (another user's file in a sticky directory, say): the copy
      // in place still keeps it.
      if (target_fd_ < 0) return unable(errno);
    }
    if (target_fd_ < 0) {
      target_fd_ = openat(dir_fd_, leaf_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                          kNewFileMode);
      if (target_fd_ < 0) return unable(errno);
    }
    placed_ = copy_in_place();
    remove_sibling(slot_);
    return placed_;
  }

  // Tells that this output stays as it was because another one could not go
  // in place.
  void left_alone() { tell(OutputNotice::Kind::left_alone); }

  // Its owner is gone: nothing can commit it any more.
  void forget_owner() { started_ = nullptr; }

 private:
  bool copy_in_place() {
    std::vector<char> buffer(256 * 1024);
    for (off_t at = 0; at < size_;) {
      ssize_t got = pread(data_fd_, buffer.data(), buffer.size(), at);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return unable(got < 0 ? errno : EIO);
      for (ssize_t done = 0; done < got;) {
        ssize_t put = pwrite(target_fd_, buffer.data() + done, static_cast<std::size_t>(got - done), at + done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return unable(put < 0 ? errno : EIO);
        done += put;
      }
      at += got;
    }
    if (ftruncate(target_fd_, size_) != 0) return unable(errno);
    if (fsync(target_fd_) != 0 && errno != EINVAL) return unable(errno);
    return true;
  }

  bool unable(int err) {
    tell(OutputNotice::Kind::not_replaced, std::strerror(err));
    return false;
  }

  void tell(OutputNotice::Kind kind, std::string_view reason = {}) { notices_.notice({kind, name_, reason}); }

  Replacements* started_;  // the list it is kept in; null once that is gone
  int data_fd_;            // the new contents: a file beside the target, or one without a name
  std::size_t slot_;       // the slot of the file beside the target; kNoSlot when staged elsewhere
  int target_fd_;          // the existing target, open for writing; -1 when it is new
  bool is_new_;            // nothing stood there when the run began
  bool made_at_check_ = false;  // the new file was made by check(), to be filled in place
  int dir_fd_;             // the directory that holds the target's name, owned
  std::string leaf_;       // the target's name in it
  std::string name_;
  OutputNotices& notices_;
  const InputFiles* inputs_;
  FdWriter writer_;
  bool closed_ = false;
  bool placed_ = false;
  off_t size_ = 0;
};

Replacements::~Replacements() {
  for (ReplacingOutput* output : started) output->forget_owner();
}

std::unique_ptr<Output> start_replacement(Replacements& started, int dir_fd, const std::string& leaf,
                                          const std::string& name, OutputNotices& notices, const InputFiles* inputs) {
  // An existing file must take writes now: one that may not be written is
  // refused at once, as it would be if it were opened in place.
  int target_fd = -1;
  struct stat st;
  if (fstatat(dir_fd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    target_fd = openat(dir_fd, leaf.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (target_fd < 0 || fstat(target_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      if (target_fd >= 0) ::close(target_fd);
      ::close(dir_fd);
      return nullptr;
    }
  }
  std::size_t slot = kNoSlot;
  int data_fd = -1;
  if (target_fd < 0 || rename_keeps_file(dir_fd, st, target_fd)) {
    data_fd = sibling_temp(dir_fd, slot);
    if (data_fd >= 0 && target_fd >= 0) {
      // Only root may give a file away; where the owner or group cannot be
      // kept, the file is written in place instead.
      if (fchown(data_fd, st.st_uid, st.st_gid) != 0) {
        // told by the check below
      }
      fchmod(data_fd, st.st_mode & 07777);
      struct stat made;
      if (fstat(data_fd, &made) != 0 || made.st_uid != st.st_uid || made.st_gid != st.st_gid) {
        ::close(data_fd);
        remove_sibling(slot);
        data_fd = -1;
      }
    }
  }
  if (data_fd < 0) {
    // Staged elsewhere. A new file must at least be possible where it goes.
    bool possible = target_fd >= 0 || faccessat(dir_fd, ".", W_OK | X_OK, AT_EACCESS) == 0;
    if (possible) data_fd = unnamed_temp_file();
    if (data_fd < 0) {
      if (target_fd >= 0) ::close(target_fd);
      ::close(dir_fd);
      return nullptr;
    }
  }
  return std::make_unique<ReplacingOutput>(started, data_fd, slot, target_fd, dir_fd, leaf, name, notices, inputs);
}

std::unique_ptr<Output> start_replacement(Replacements& started, const std::string& target, const std::string& name,
                                          OutputNotices& notices, const InputFiles* inputs) {
  std::string dir(directory_part(target));
  int dir_fd = open(dir.empty() ? "." : dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return nullptr;
  return start_replacement(started, dir_fd, target.substr(dir.size()), name, notices, inputs);
}

bool commit_replacements(Replacements& started) {
  SignalBlock block;
  std::vector<ReplacingOutput*> ready;
  for (ReplacingOutput* output : started.started) {
    if (output->closed() && !output->placed()) ready.push_back(output);
  }
  // New files first: one that cannot be made leaves every old file as it was.
  std::stable_partition(ready.begin(), ready.end(), [](const ReplacingOutput* o) { return o->is_new(); });
  // First every check, so that a refusal leaves every old file as it was.
  std::vector<bool> told(ready.size(), false);
  bool ok = true;
  for (std::size_t i = 0; i < ready.size(); ++i) {
    if (!ready[i]->check()) {
      told[i] = true;
      ok = false;
    }
  }
  // Then each in turn; after a failure the rest stay as they were.
  std::size_t first_left = 0;
  if (ok) {
    for (; first_left < ready.size(); ++first_left) {
      if (!ready[first_left]->put_in_place()) {
        told[first_left] = true;
        ok = false;
        break;
      }
    }
    if (ok) return true;
  }
  for (std::size_t i = first_left; i < ready.size(); ++i) {
    if (!told[i]) ready[i]->left_alone();
  }
  return false;
}

std::size_t pending_replacements() {
  std::size_t n = 0;
  for (const PendingSlot& slot : g_slots) n += slot.used ? 1 : 0;
  return n;
}

}  // namespace talvo::host
