#include "host/replacing_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/descriptor_sink.h"
#include "host/output_notice.h"
#include "host/fd_writer.h"
#include "host/in_place_copy.h"
#include "host/input_files.h"
#include "host/paths.h"
#include "host/stop_signals.h"
#include "host/temp_file.h"

namespace talvo::host {

namespace {

// A new file made with these bits gets what any new file there gets: the
// umask, or the directory's default access list, applied by the kernel.
constexpr mode_t kNewFileMode = 0666;

constexpr std::size_t kNoSlot = kNoPending;

// An empty temporary file in the directory dirfd, beside the target, its
// name kept for the signal handler. -1 when none can be made.
int sibling_temp(int dirfd, std::size_t& slot) { return make_pending_file(dirfd, slot); }

void remove_sibling(std::size_t& slot) { remove_pending(slot); }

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

class ReplacingOutput : public Output, public DescriptorSink {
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
    open_window();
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

  void write_out(std::string_view bytes) override {
    if (closed_) return;
    writer_.took(window_next());
    writer_.write(bytes);
    open_window();
  }

  int sink_descriptor() override {
    if (closed_) return -1;
    writer_.took(window_next());
    const bool written = writer_.flush();
    open_window();
    return written ? data_fd_ : -1;
  }

  bool close() override {
    if (closed_) return !writer_.failed();
    closed_ = true;
    writer_.took(window_next());
    set_window(nullptr, nullptr);  // nothing more is written
    // The data must be on the disk before a rename makes it the listing.
    if (writer_.flush() && slot_ != kNoSlot && fsync(data_fd_) != 0 && errno != EINVAL) writer_.fail();
    return !writer_.failed();
  }

  bool closed() const { return closed_; }
  bool is_new() const { return is_new_; }
  bool last() const { return last_; }
  void set_last() { last_ = true; }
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
    // Room for the copy is taken now, so that a full disk refuses it before
    // any output goes in place; where the file system cannot reserve room,
    // the copy writes it out first.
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
      if (renameat(dir_fd_, pending_name(slot_), dir_fd_, leaf_.c_str()) == 0) {
        forget_pending(slot_);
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
    InPlaceCopy copy = host::copy_in_place(data_fd_, size_, target_fd_);
    switch (copy.result) {
      case InPlaceCopy::Result::copied: return true;
      case InPlaceCopy::Result::refused: return unable(copy.error);
      case InPlaceCopy::Result::restored: tell(OutputNotice::Kind::copy_undone, std::strerror(copy.error)); break;
      case InPlaceCopy::Result::restore_failed: {
        // strerror may reuse one buffer: the first reason is kept before the second is asked for.
        std::string reason = std::strerror(copy.error);
        notices_.notice({OutputNotice::Kind::copy_broken, name_, reason, std::strerror(copy.restore_error)});
        break;
      }
    }
    return false;
  }

  bool unable(int err) {
    tell(OutputNotice::Kind::not_replaced, std::strerror(err));
    return false;
  }

  void tell(OutputNotice::Kind kind, std::string_view reason = {}) { notices_.notice({kind, name_, reason}); }

  // Small writes go straight into the writer's buffer.
  void open_window() { set_window(writer_.free_begin(), writer_.free_end()); }

  Replacements* started_;  // the list it is kept in; null once that is gone
  int data_fd_;            // the new contents: a file beside the target, or one without a name
  std::size_t slot_;       // the slot of the file beside the target; kNoSlot when staged elsewhere
  int target_fd_;          // the existing target, open for writing; -1 when it is new
  bool is_new_;            // nothing stood there when the run began
  bool last_ = false;      // goes in place after every other output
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
  StopSignalBlock block;
  std::vector<ReplacingOutput*> ready;
  for (ReplacingOutput* output : started.started) {
    if (output->closed() && !output->placed()) ready.push_back(output);
  }
  // New files first: one that cannot be made leaves every old file as it was.
  std::stable_partition(ready.begin(), ready.end(), [](const ReplacingOutput* o) { return o->is_new(); });
  std::stable_partition(ready.begin(), ready.end(), [](const ReplacingOutput* o) { return !o->last(); });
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

void put_last(Output& output) {
  if (auto* replacing = dynamic_cast<ReplacingOutput*>(&output)) replacing->set_last();
}

std::size_t pending_replacements() { return pending_count(); }

}  // namespace talvo::host
