// The directory of an area on a POSIX host: lookups by name, as written
// first or by the index of its entries, beneath the directory only.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/beneath_lookup.h"
#include "host/paths.h"
#include "host/posix_file_system.h"
#include "host/posix_file_system_parts.h"

namespace talvo::host {

namespace {

// File systems on which the kernel grants a file's owner reading by the
// owner's mode bits alone (an access list's owner entry is those bits). A
// network or user-space file system may ask its server instead (a root
// squashed to nobody, say), so there the kernel is always asked.
bool owner_bits_decide(int dirfd) {
  struct statfs fs;
  if (dirfd < 0 || fstatfs(dirfd, &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53UL:      // ext2, ext3, ext4
    case 0x58465342UL:  // XFS
    case 0x9123683EUL:  // Btrfs
    case 0x01021994UL:  // tmpfs
    case 0xF2F52010UL:  // F2FS
    case 0x4D44UL:      // FAT
    case 0x2011BAB0UL:  // exFAT
      return true;
    default:
      return false;
  }
}

class PosixAreaDirectory : public AreaDirectory {
 public:
  // resolve_error: the errno of a directory on the way to path that could
  // not be read to match its name without regard to case.
  PosixAreaDirectory(PosixFileSystem& fs, std::string path, std::string host_path, int resolve_error = 0)
      : fs_(fs), path_(std::move(path)), host_path_(std::move(host_path)) {
    dirfd_ = has_nul(path_) ? -1 : open(path_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    // A directory that is not there simply finds no file; one that is there
    // but gave no descriptor (none left), or that could not be found for a
    // directory on the way that could not be read, may hold every name listed.
    if (dirfd_ < 0 && !has_nul(path_)) open_error_ = errno != ENOENT && errno != ENOTDIR ? errno : resolve_error;
    owner_bits_decide_ = owner_bits_decide(dirfd_);
  }
  std::unique_ptr<AreaDirectory> another() override {
    return std::make_unique<PosixAreaDirectory>(fs_, path_, host_path_, open_error_);
  }
  std::string host_path() const override { return host_path_; }
  // Only where the index answers first: a lookup there reads three places
  // of it, one after the other, while the file system call of each name
  // leaves time to bring the next names' in.
  void will_look_up(const std::string& name, unsigned distance) override {
    if (index_ && !as_written_first_) index_->prefetch(name, distance);
  }
  ~PosixAreaDirectory() override {
    if (dirfd_ >= 0) close(dirfd_);
  }

  bool lookup(const std::string& name, FileFacts& facts) override {
    facts.directory_error = 0;
    facts.lookup_error = 0;
    facts.outside = false;
    if (name.empty() || has_nul(name)) return false;
    if (name.find('/') != std::string::npos) return lookup_beneath(name, facts);
    return lookup_plain(name, facts);
  }

  // The name as written comes first, and the directory is read only when
  // that fails. Once names come in another case than on disk, the index
  // answers first, without a failing lookup each, until a run of names
  // comes as they are on disk again; a name it does not find is still
  // tried as written. Only a complete read is ever cached, so a directory
  // that cannot be read (mode 0711, no descriptor left) never hides a file
  // that is there. The index is kept while the area is listed: no lock per
  // name. The common case, a name found as written, is kept apart from the
  // others, which take more of the machine's registers and stack.
  bool lookup_plain(const std::string& name, FileFacts& facts) override {
    facts.directory_error = 0;
    facts.lookup_error = 0;
    if (name.empty()) return false;
    if (open_error_ != 0 || dirfd_ < 0 || (index_ && !as_written_first_)) return lookup_otherwise(name, facts);
    struct stat st;
    // Not followed: a link is looked up beneath the area, never out of it.
    if (fstatat(dirfd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISLNK(st.st_mode)) return lookup_beneath(name, facts);
      return regular_and_readable(dirfd_, name.c_str(), st, facts, owner_bits_decide_);
    }
    if (errno != ENOENT) return not_seen(errno, facts);
    return lookup_in_index(name, facts);
  }

 private:
  [[gnu::noinline]] bool lookup_otherwise(const std::string& name, FileFacts& facts) {
    if (open_error_ != 0) {
      // Only a name written as on disk can be found without the directory.
      const std::string full = path_ + name;
      struct stat st;
      if (fstatat(AT_FDCWD, full.c_str(), &st, 0) == 0) {
        return regular_and_readable(AT_FDCWD, full.c_str(), st, facts, false);
      }
      if (errno != ENOENT) return not_seen(errno, facts);
      facts.directory_error = open_error_;
      return false;
    }
    if (dirfd_ < 0) return false;  // no such directory
    std::string_view actual = index_->find(name);
    if (actual.empty()) return facts_of(name, facts);
    note_case(actual == name);
    if (facts_of(std::string(actual), facts)) {
      if (actual != name) facts.disk_name.assign(actual);
      return true;
    }
    return facts_of(name, facts);
  }

  // A name not there as written: looked for without regard to case.
  [[gnu::noinline]] bool lookup_in_index(const std::string& name, FileFacts& facts) {
    if (!index_) {
      int error = 0;
      index_ = fs_.index_of(path_, dirfd_, &error);
      if (!index_) {
        facts.directory_error = error;
        return false;
      }
    }
    std::string_view actual = index_->find(name);
    if (actual.empty()) return false;
    note_case(actual == name);
    if (!facts_of(std::string(actual), facts)) return false;
    if (actual != name) facts.disk_name.assign(actual);
    return true;
  }

  // A name with a directory part of its own: looked up beneath the
  // directory only.
  [[gnu::noinline]] bool lookup_beneath(const std::string& name, FileFacts& facts) {
    if (dirfd_ < 0) {
      // A directory that is there but gave no descriptor may hold the name.
      facts.directory_error = open_error_;
      return false;
    }
    BeneathEntry entry = look_up_beneath(dirfd_, path_, name, [this](const std::string& key, int dirfd) {
      return fs_.index_of(key, dirfd);
    });
    switch (entry.result) {
      case BeneathEntry::Result::missing: return false;
      case BeneathEntry::Result::outside: facts.outside = true; return false;
      case BeneathEntry::Result::failed: return not_seen(entry.error, facts);
      case BeneathEntry::Result::found: break;
    }
    if (!regular_and_readable(entry.dir.fd, entry.leaf.c_str(), entry.st, facts, false)) return false;
    if (entry.disk_path != name) facts.disk_name = std::move(entry.disk_path);
    return true;
  }

  // A lookup whose system call failed: a name that is not there is simply
  // missing; any other failure is one the run must tell.
  static bool not_seen(int error, FileFacts& facts) {
    if (error != ENOENT && error != ENOTDIR) facts.lookup_error = error;
    return false;
  }

  // Names as written on disk, this many in a row, send lookups back to the
  // name as written first.
  static constexpr int kAsWrittenRun = 8;
  void note_case(bool as_written) {
    if (!as_written) {
      as_written_first_ = false;
      as_written_run_ = 0;
    } else if (!as_written_first_ && ++as_written_run_ >= kAsWrittenRun) {
      as_written_first_ = true;
    }
  }
  // The facts of the entry name of the area's directory; a link is looked
  // up beneath the area.
  bool facts_of(const std::string& name, FileFacts& facts) {
    struct stat st;
    if (fstatat(dirfd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return not_seen(errno, facts);
    if (S_ISLNK(st.st_mode)) return lookup_beneath(name, facts);
    return regular_and_readable(dirfd_, name.c_str(), st, facts, owner_bits_decide_);
  }
  // The kernel decides whether the file would open for reading; nothing is
  // opened, so a FIFO or device of that name is never touched. A file of
  // our own with its owner's read bit set needs no second call: the kernel
  // would answer from that bit, and the call would be made for every file
  // listed.
  static bool regular_and_readable(int dirfd, const char* name, const struct stat& st, FileFacts& facts,
                                   bool owner_bits) {
    if (!S_ISREG(st.st_mode)) return false;
    static const uid_t effective_uid = geteuid();
    bool owners_read = owner_bits && st.st_uid == effective_uid && (st.st_mode & S_IRUSR) != 0;
    if (!owners_read && faccessat(dirfd, name, R_OK, AT_EACCESS) != 0) return false;
    facts.size = static_cast<std::int64_t>(st.st_size);
    facts.mtime = static_cast<std::int64_t>(st.st_mtim.tv_sec);
    return true;
  }

  PosixFileSystem& fs_;
  std::string path_;
  std::string host_path_;
  int dirfd_ = -1;
  int open_error_ = 0;  // errno of a directory that is there but could not be opened
  bool owner_bits_decide_ = false;
  std::shared_ptr<const DirIndex> index_;
  bool as_written_first_ = true;
  int as_written_run_ = 0;
};

}  // namespace

std::unique_ptr<AreaDirectory> PosixFileSystem::open_directory(const std::string& dir) {
  int error = 0;
  std::string resolved = resolve(dir, &error);
  std::string host_path = normalize_path(!resolved.empty() && resolved.front() == '/' ? resolved : cwd_ + resolved);
  if (host_path.empty() || host_path.back() != '/') host_path.push_back('/');
  return std::make_unique<PosixAreaDirectory>(*this, std::move(resolved), std::move(host_path), error);
}

}  // namespace talvo::host
