#include "host/output/replacing_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "host/descriptor_sink.h"
#include "host/output/fd_writer.h"
#include "host/output/in_place_copy.h"
#include "host/input_files.h"
#include "host/output_notice.h"
#include "host/output/output_path.h"
#include "host/paths.h"
#include "host/output/stop_signals.h"
#include "host/temp_file.h"

namespace talvo::host {

namespace {

// A new file made with these bits gets what any new file there gets: the
// umask, or the directory's default access list, applied by the kernel.
constexpr mode_t kNewFileMode = 0666;
// The staging directory is the run's alone while it stands.
constexpr mode_t kStagingMode = 0700;

constexpr int kTargetFlags = O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;

// Staged files that exist now, in every staging directory.
std::atomic<std::size_t> g_live_entries{0};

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
bool rename_keeps_file(const struct stat& dir, const struct stat& st, int fd) {
  if (st.st_nlink != 1 || has_own_attributes(fd)) return false;
  static const uid_t me = geteuid();
  return (dir.st_mode & S_ISVTX) == 0 || me == 0 || me == st.st_uid || me == dir.st_uid;
}


}  // namespace

// A directory of the run's own inside a target directory, where the new
// contents of every output there wait for the commit as files "1", "2", ...:
// a rename puts each in place, and a signal handler can find them all.
class Staging {
 public:
  // Made in the directory dir_fd (taken over); null, with dir_fd closed,
  // where none can be made.
  static std::shared_ptr<Staging> make(int dir_fd, const struct stat& dir) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    StopSignalBlock block;
    for (int attempt = 0; attempt < 100; ++attempt) {
      unsigned char random[6];
      if (getentropy(random, sizeof random) != 0) break;
      std::string name = ".talvo-";
      for (unsigned char r : random) name += kLetters[r % (sizeof kLetters - 1)];
      if (mkdirat(dir_fd, name.c_str(), kStagingMode) != 0) {
        if (errno == EEXIST) continue;
        break;
      }
      int stage_fd = openat(dir_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      std::size_t slot = stage_fd >= 0 ? hold_staging(dir_fd, name.c_str(), stage_fd) : kNoStaging;
      if (slot == kNoStaging) {
        if (stage_fd >= 0) close(stage_fd);
        unlinkat(dir_fd, name.c_str(), AT_REMOVEDIR);
        break;
      }
      return std::shared_ptr<Staging>(new Staging(dir_fd, stage_fd, std::move(name), slot, dir));
    }
    close(dir_fd);
    return nullptr;
  }

  ~Staging() {
    StopSignalBlock block;
    unlinkat(dir_fd_, name_.c_str(), AT_REMOVEDIR);
    release_staging(slot_);
    close(stage_fd_);
    close(dir_fd_);
  }
  Staging(const Staging&) = delete;
  Staging& operator=(const Staging&) = delete;

  int dir_fd() const { return dir_fd_; }
  int stage_fd() const { return stage_fd_; }
  FileId dir_id() const { return file_id(dir_); }
  // The target directory as it was when the staging began: its owner and
  // sticky bit say who may rename over a file in it.
  const struct stat& dir() const { return dir_; }

  // A new, empty staged file, its number in number; -1 when none can be made.
  int new_entry(std::uint64_t& number) {
    StopSignalBlock block;
    number = ++made_;
    set_staged_count(slot_, made_);
    char entry[24];
    staged_entry_name(number, entry);
    int fd = openat(stage_fd_, entry, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
    if (fd >= 0) ++g_live_entries;
    return fd;
  }

  // The staged file number is gone: renamed into place, or dropped.
  void forget(std::uint64_t number, bool remove) {
    if (remove) {
      char entry[24];
      staged_entry_name(number, entry);
      unlinkat(stage_fd_, entry, 0);
    }
    --g_live_entries;
  }

 private:
  Staging(int dir_fd, int stage_fd, std::string name, std::size_t slot, const struct stat& dir)
      : dir_fd_(dir_fd), stage_fd_(stage_fd), name_(std::move(name)), slot_(slot), dir_(dir) {}

  int dir_fd_;    // the target directory (O_PATH), owned
  int stage_fd_;  // the staging directory, owned
  std::string name_;
  std::size_t slot_;
  struct stat dir_;
  std::uint64_t made_ = 0;
};

namespace {

// The staging directory of the directory dir_fd (taken over: closed when
// another output there made one already); null where none can be made, with
// dir_fd still open.
std::shared_ptr<Staging> staging_for(Replacements& started, int& dir_fd) {
  struct stat dir;
  if (fstat(dir_fd, &dir) != 0) return nullptr;
  std::erase_if(started.stagings, [](const std::weak_ptr<Staging>& s) { return s.expired(); });
  for (const std::weak_ptr<Staging>& known : started.stagings) {
    std::shared_ptr<Staging> staging = known.lock();
    if (staging && staging->dir_id() == file_id(dir)) {
      close(dir_fd);
      dir_fd = -1;
      return staging;
    }
  }
  // Tried on a copy, so that the caller keeps its descriptor where none can be made.
  int copy = fcntl(dir_fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return nullptr;
  std::shared_ptr<Staging> staging = Staging::make(copy, dir);
  if (!staging) return nullptr;
  close(dir_fd);
  dir_fd = -1;
  started.stagings.push_back(staging);
  return staging;
}

}  // namespace

class ReplacingOutput : public Output, public DescriptorSink {
 public:
  // Staged in staging as entry number, or (staging null) in the unnamed file
  // data_fd with dir_fd the target's directory.
  ReplacingOutput(Replacements& started, std::shared_ptr<Staging> staging, std::uint64_t entry, int data_fd,
                  int dir_fd, std::string leaf, bool is_new, LinkAtTarget link, const std::string& name,
                  OutputNotices& notices, const InputFiles* inputs)
      : started_(&started),
        staging_(std::move(staging)),
        entry_(entry),
        data_fd_(data_fd),
        dir_fd_(dir_fd),
        leaf_(std::move(leaf)),
        is_new_(is_new),
        link_(link),
        name_(name),
        notices_(notices),
        inputs_(inputs),
        writer_(std::make_unique<FdWriter>(data_fd, name, notices)) {
    started_->started.push_back(this);
    open_window();
  }
  ~ReplacingOutput() override {
    if (data_fd_ >= 0) ::close(data_fd_);
    if (staging_ && !placed_) staging_->forget(entry_, true);
    // A new file made for a commit that then failed elsewhere: no output.
    if (made_at_check_ && !placed_) unlinkat(dir(), leaf_.c_str(), 0);
    if (dir_fd_ >= 0) ::close(dir_fd_);
    if (started_ != nullptr) {
      std::vector<ReplacingOutput*>& started = started_->started;
      started.erase(std::find(started.begin(), started.end(), this));
    }
  }
  ReplacingOutput(const ReplacingOutput&) = delete;
  ReplacingOutput& operator=(const ReplacingOutput&) = delete;

  void write_out(std::string_view bytes) override {
    if (closed_) return;
    writer_->took(window_next());
    writer_->write(bytes);
    open_window();
  }

  int sink_descriptor() override {
    if (closed_) return -1;
    writer_->took(window_next());
    const bool written = writer_->flush();
    open_window();
    return written ? data_fd_ : -1;
  }

  bool close() override {
    if (closed_) return !failed_;
    closed_ = true;
    writer_->took(window_next());
    set_window(nullptr, nullptr);  // nothing more is written
    failed_ = !writer_->flush();
    writer_.reset();
    // A staged file is found again by its number; the commit syncs them all
    // at once before any goes in place.
    if (staging_) {
      ::close(data_fd_);
      data_fd_ = -1;
    }
    return !failed_;
  }

  bool closed() const { return closed_; }
  bool is_new() const { return is_new_; }
  bool last() const { return last_; }
  void set_last() { last_ = true; }
  bool placed() const { return placed_; }
  Staging* staging() const { return staging_.get(); }
  int dir() const { return staging_ ? staging_->dir_fd() : dir_fd_; }

  // Everything that can be found wrong before any file is touched, judged on
  // a descriptor of the target as it is now; told on its notices. True when
  // the output may go in place.
  bool check() {
    if (failed_) return false;  // told as it happened
    struct stat data;
    if (staged_stat(data) != 0) return unable(errno);
    size_ = data.st_size;
    struct stat st;
    if (fstatat(dir(), leaf_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return unable(errno);
      way_ = staging_ ? Way::rename : Way::copy;
      if (!staging_) {
        // A new file whose contents wait elsewhere is made now, before any
        // old file is touched: where it cannot be (no inode left), all stay
        // as they were.
        int fd = openat(dir(), leaf_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                        kNewFileMode);
        if (fd < 0) return unable(errno);
        made_at_check_ = true;
        struct stat made;
        const bool known = fstat(fd, &made) == 0;
        ::close(fd);
        if (!known) return unable(errno);
        target_ = file_id(made);
      }
      placed_id_ = staging_ ? file_id(data) : target_;
      return true;
    }
    if (S_ISLNK(st.st_mode) && link_ == LinkAtTarget::replace && staging_) {
      way_ = Way::rename;
      placed_id_ = file_id(data);
      return true;
    }
    if (S_ISDIR(st.st_mode)) return unable(EISDIR);
    int fd = openat(dir(), leaf_.c_str(), kTargetFlags);
    if (fd < 0) return unable(errno);
    const bool ok = judge(fd, data);
    ::close(fd);
    return ok;
  }

  // Puts the new contents in place: by rename when that keeps the file, else
  // by copying them into it. Told as a notice when it fails.
  bool put_in_place() {
    if (way_ == Way::rename) {
      char entry[24];
      staged_entry_name(entry_, entry);
      if (renameat(staging_->stage_fd(), entry, dir(), leaf_.c_str()) == 0) {
        staging_->forget(entry_, false);
        placed_ = true;
        return true;
      }
      // Refused (another user's file in a sticky directory, say): the copy
      // in place still keeps it, judged anew.
      const int error = errno;
      if (error != EPERM && error != EACCES && error != EXDEV) return unable(error);
      int fd = openat(dir(), leaf_.c_str(), kTargetFlags);
      if (fd < 0) return unable(error);
      struct stat data;
      const bool judged = staged_stat(data) == 0 && judge(fd, data);
      ::close(fd);
      if (!judged) return false;
      if (way_ != Way::copy) return unable(error);
    }
    return copy_into_target();
  }

  // Tells that this output stays as it was because another one could not go
  // in place.
  void left_alone() { tell(OutputNotice::Kind::left_alone); }

  // Its owner is gone: nothing can commit it any more.
  void forget_owner() { started_ = nullptr; }

  // The file that stands at the target's name once it is in place.
  const FileId& placed_id() const { return placed_id_; }

  // In place: its staging directory may go once no other output waits there.
  void let_go_of_staging() {
    if (placed_) staging_.reset();
  }

 private:
  enum class Way { rename, copy };

  int staged_stat(struct stat& data) const {
    if (!staging_) return fstat(data_fd_, &data);
    char entry[24];
    staged_entry_name(entry_, entry);
    return fstatat(staging_->stage_fd(), entry, &data, AT_SYMLINK_NOFOLLOW);
  }

  // Judges the existing target open on fd, the very file that a copy would
  // write, and chooses the way it goes in place. data: the staged file.
  bool judge(int fd, const struct stat& data) {
    struct stat st;
    if (fstat(fd, &st) != 0) return unable(errno);
    if (!S_ISREG(st.st_mode)) return unable(EINVAL);
    if (inputs_ != nullptr && inputs_->holds(st)) {
      tell(OutputNotice::Kind::refused_input);
      return false;
    }
    target_ = file_id(st);
    if (staging_ && rename_keeps_file(staging_->dir(), st, fd) && takes_owner_of(st, data)) {
      way_ = Way::rename;
      placed_id_ = file_id(data);
      return true;
    }
    way_ = Way::copy;
    placed_id_ = target_;
    // Written in place, a file of several links may be another user's file
    // linked here by whoever can write the directory.
    std::string writers = in_place_link_writers(dir(), st);
    if (!writers.empty()) {
      notices_.notice({.kind = OutputNotice::Kind::refused_hard_link, .name = name_, .reason = writers,
                       .count = static_cast<std::uint64_t>(st.st_nlink)});
      return false;
    }
    // Room for the copy is taken now, so that a full disk refuses it before
    // any output goes in place; where the file system cannot reserve room,
    // the copy writes it out first.
    if (size_ > 0 && fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size_) != 0 && errno != EOPNOTSUPP && errno != ENOSYS) {
      return unable(errno);
    }
    return true;
  }

  // Gives the staged file (now as data says) the target's owner, group and
  // mode; false where they cannot be kept (only root may give a file away).
  bool takes_owner_of(const struct stat& st, const struct stat& data) {
    if (data.st_uid == st.st_uid && data.st_gid == st.st_gid && (data.st_mode & 07777) == (st.st_mode & 07777)) {
      return true;
    }
    char entry[24];
    staged_entry_name(entry_, entry);
    const int stage = staging_->stage_fd();
    // Either may fail: the check below tells.
    if (fchownat(stage, entry, st.st_uid, st.st_gid, AT_SYMLINK_NOFOLLOW) != 0 ||
        fchmodat(stage, entry, st.st_mode & 07777, 0) != 0) {
      return false;
    }
    struct stat made;
    return fstatat(stage, entry, &made, AT_SYMLINK_NOFOLLOW) == 0 && made.st_uid == st.st_uid &&
           made.st_gid == st.st_gid && (made.st_mode & 07777) == (st.st_mode & 07777);
  }

  bool copy_into_target() {
    int target = openat(dir(), leaf_.c_str(), kTargetFlags);
    if (target < 0) return unable(errno);
    struct stat st;
    // The file written is the file judged: one swapped in since is refused.
    if (fstat(target, &st) != 0 || file_id(st) != target_) {
      ::close(target);
      return unable(ESTALE);
    }
    int data = data_fd_;
    if (staging_) {
      char entry[24];
      staged_entry_name(entry_, entry);
      data = openat(staging_->stage_fd(), entry, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
      if (data < 0) {
        const int error = errno;
        ::close(target);
        return unable(error);
      }
    }
    InPlaceCopy copy = started_ != nullptr && started_->writes != nullptr
                           ? host::copy_in_place(data, size_, target, *started_->writes)
                           : host::copy_in_place(data, size_, target);
    if (staging_) ::close(data);
    ::close(target);
    switch (copy.result) {
      case InPlaceCopy::Result::copied:
        placed_ = true;
        if (staging_) staging_->forget(entry_, true);
        return true;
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
  void open_window() { set_window(writer_->free_begin(), writer_->free_end()); }

  Replacements* started_;            // the list it is kept in; null once that is gone
  std::shared_ptr<Staging> staging_; // where the new contents wait; null when in data_fd_ alone
  std::uint64_t entry_;              // their number in staging_
  int data_fd_;                      // the new contents while written; kept only without staging_
  int dir_fd_;                       // the target's directory without staging_ (owned), else -1
  std::string leaf_;                 // the target's name in it
  bool is_new_;                      // nothing stood there when the run began
  LinkAtTarget link_;
  bool last_ = false;                // goes in place after every other output
  bool made_at_check_ = false;       // the new file was made by check(), to be filled in place
  std::string name_;
  OutputNotices& notices_;
  const InputFiles* inputs_;
  std::unique_ptr<FdWriter> writer_;  // while it is written
  bool closed_ = false;
  bool failed_ = false;
  bool placed_ = false;
  off_t size_ = 0;
  Way way_ = Way::rename;
  FileId target_{};     // the target judged for a copy in place
  FileId placed_id_{};  // what stands at its name once in place
};

Replacements::~Replacements() {
  for (ReplacingOutput* output : started) output->forget_owner();
}

std::unique_ptr<Output> start_replacement(Replacements& started, int dir_fd, const std::string& leaf,
                                          const std::string& name, OutputNotices& notices, const InputFiles* inputs,
                                          LinkAtTarget link) {
  // An existing file must take writes now: one that may not be written is
  // refused at once, as it would be if it were opened in place.
  bool exists = false;
  struct stat st;
  if (fstatat(dir_fd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    const bool replaced_link = S_ISLNK(st.st_mode) && link == LinkAtTarget::replace;
    if (!replaced_link) {
      int target_fd = openat(dir_fd, leaf.c_str(), kTargetFlags);
      const bool regular = target_fd >= 0 && fstat(target_fd, &st) == 0 && S_ISREG(st.st_mode);
      if (target_fd >= 0) ::close(target_fd);
      if (!regular) {
        ::close(dir_fd);
        return nullptr;
      }
      exists = true;
    }
  }
  std::uint64_t entry = 0;
  std::shared_ptr<Staging> staging = staging_for(started, dir_fd);
  int data_fd = staging ? staging->new_entry(entry) : -1;
  if (staging && data_fd < 0) {
    if (dir_fd >= 0) ::close(dir_fd);
    return nullptr;
  }
  if (!staging) {
    // Staged elsewhere. A new file must at least be possible where it goes,
    // and a link is replaced only by a rename.
    bool possible = exists || (link == LinkAtTarget::refuse && faccessat(dir_fd, ".", W_OK | X_OK, AT_EACCESS) == 0);
    if (possible) data_fd = unnamed_temp_file();
    if (data_fd < 0) {
      ::close(dir_fd);
      return nullptr;
    }
  }
  return std::make_unique<ReplacingOutput>(started, std::move(staging), entry, data_fd, dir_fd, leaf, !exists, link,
                                           name, notices, inputs);
}

std::unique_ptr<Output> start_replacement(Replacements& started, const std::string& target, const std::string& name,
                                          OutputNotices& notices, const InputFiles* inputs) {
  std::string dir(directory_part(target));
  int dir_fd = open(dir.empty() ? "." : dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return nullptr;
  return start_replacement(started, dir_fd, target.substr(dir.size()), name, notices, inputs);
}

namespace {

// The staging directories of outputs, each once: outputs in one directory
// share one.
std::vector<Staging*> stagings_of(const std::vector<ReplacingOutput*>& outputs) {
  std::vector<Staging*> stagings;
  for (ReplacingOutput* output : outputs) {
    Staging* staging = output->staging();
    if (staging != nullptr && (stagings.empty() || stagings.back() != staging) &&
        std::find(stagings.begin(), stagings.end(), staging) == stagings.end()) {
      stagings.push_back(staging);
    }
  }
  return stagings;
}

// The staged contents reach the disk before any rename makes them an output:
// one sync for each file system that holds some.
void sync_staged(const std::vector<ReplacingOutput*>& outputs) {
  std::vector<dev_t> synced;
  for (Staging* staging : stagings_of(outputs)) {
    const dev_t device = staging->dir().st_dev;
    if (std::find(synced.begin(), synced.end(), device) != synced.end()) continue;
    synced.push_back(device);
    syncfs(staging->stage_fd());
  }
}

void sync_directory(int dir_fd) {
  int fd = openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  ::close(fd);
}

// The renames last as long as the files: each directory renamed into is
// synced, and each that a new file was made in to be copied into. (A copy in
// place syncs its own file.)
void sync_directories(const std::vector<ReplacingOutput*>& placed) {
  for (Staging* staging : stagings_of(placed)) sync_directory(staging->dir_fd());
  for (ReplacingOutput* output : placed) {
    if (output->staging() == nullptr && output->is_new()) sync_directory(output->dir());
  }
}

}  // namespace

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
  std::vector<ReplacingOutput*> placed;
  if (ok) {
    sync_staged(ready);
    for (; first_left < ready.size(); ++first_left) {
      if (!ready[first_left]->put_in_place()) {
        told[first_left] = true;
        ok = false;
        break;
      }
      placed.push_back(ready[first_left]);
      started.placed.insert(ready[first_left]->placed_id());
    }
    sync_directories(placed);
    for (ReplacingOutput* output : placed) output->let_go_of_staging();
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

std::size_t pending_replacements() { return g_live_entries.load(); }

}  // namespace talvo::host
