#include "host/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "host/beneath_lookup.h"
#include "host/directory_problem.h"
#include "host/output_kind.h"
#include "host/output_notice.h"
#include "host/output/outputs.h"
#include "host/paths.h"
#include "host/stream_spool.h"
#include "host/temp_file.h"

namespace talvo::host {

namespace {

bool has_nul(const std::string& s) { return s.find('\0') != std::string::npos; }

// A directory's identity, to know a new file by.
std::string text_key(const struct stat& dir) {
  return std::to_string(dir.st_dev) + ":" + std::to_string(dir.st_ino);
}

bool entry_exists(int dirfd, const char* name) {
  struct stat st;
  return fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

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

class FdSource : public ByteSource {
 public:
  FdSource(int fd, bool owned) : fd_(fd), owned_(owned) {}
  ~FdSource() override {
    spool_.reset();
    if (owned_) close(fd_);
  }
  long read(char* buffer, std::size_t n) override {
    if (spooling_) return read_spooled(buffer, n);
    for (;;) {
      ssize_t got = ::read(fd_, buffer, n);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) error_ = errno;
      if (got > 0) read_ += static_cast<std::uint64_t>(got);
      return got < 0 ? -1 : static_cast<long>(got);
    }
  }
  int error() const override { return error_; }

  // A file that can seek is read by position; a stream that cannot is copied
  // from here on into a spool, which read() then reads too.
  long read_ahead(std::uint64_t offset, char* buffer, std::size_t n) override {
    if (offset < read_) return -1;
    if (!spool_) {
      if (!seekable_) {
        const off_t here = lseek(fd_, 0, SEEK_CUR);
        seekable_ = here >= 0;
        if (*seekable_) start_ = static_cast<std::uint64_t>(here) - read_;
      }
      if (*seekable_) {
        for (;;) {
          ssize_t got = pread(fd_, buffer, n, static_cast<off_t>(start_ + offset));
          if (got < 0 && errno == EINTR) continue;
          return got < 0 ? -1 : static_cast<long>(got);
        }
      }
      spool_ = std::make_unique<StreamSpool>(fd_, false);
      spooled_from_ = read_;
      // A copy that could not be made took nothing of the stream.
      spooling_ = spool_->spool_error() == 0;
    }
    if (!spooling_) return -1;
    return spool_->read_some(offset - spooled_from_, buffer, n);
  }
  RecordTrouble trouble() const override {
    if (!spool_) return {};
    return {.read_error = spool_->read_error(), .spool_error = spool_->spool_error(), .spool_dir = spool_->dir(),
            .missing_temp_dir = spool_->missing_dir()};
  }

 private:
  // Once the copy has taken bytes of the stream, they come from it; a copy
  // that fails on the way ends the text there (trouble() tells it).
  long read_spooled(char* buffer, std::size_t n) {
    long got = spool_->read_some(read_ - spooled_from_, buffer, n);
    if (got < 0 && spool_->spool_error() != 0) return 0;
    if (got < 0) error_ = spool_->read_error() != 0 ? spool_->read_error() : EIO;
    if (got > 0) read_ += static_cast<std::uint64_t>(got);
    return got;
  }

  int fd_;
  bool owned_;
  int error_ = 0;
  std::uint64_t read_ = 0;  // bytes that read() gave
  std::optional<bool> seekable_;  // not known until a read ahead asks
  std::uint64_t start_ = 0;       // the file's offset of the first byte read() gave
  std::unique_ptr<StreamSpool> spool_;
  bool spooling_ = false;           // read() reads the copy
  std::uint64_t spooled_from_ = 0;  // the first byte of the stream that the copy holds
};

// Reads by position: from the file itself, or, for a stream that cannot
// seek, from the run's copy of it.
class FdRecordFile : public RecordFile {
 public:
  FdRecordFile(int fd, bool owned) : fd_(fd), owned_(owned) {}
  FdRecordFile(std::shared_ptr<StreamSpool> spool, bool made_spool)
      : spool_(std::move(spool)), made_spool_(made_spool) {}
  ~FdRecordFile() override {
    if (owned_) close(fd_);
  }
  bool read_at(std::uint64_t offset, char* buffer, std::size_t n) override {
    if (spool_) return spool_->read_at(offset, buffer, n);
    for (std::size_t done = 0; done < n;) {
      ssize_t got = pread(fd_, buffer + done, n - done, static_cast<off_t>(offset + done));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) read_error_ = errno;
      if (got <= 0) return false;
      done += static_cast<std::size_t>(got);
    }
    return true;
  }
  RecordTrouble trouble() const override {
    if (!spool_) return {.read_error = read_error_};
    return {.read_error = spool_->read_error(),
            .spool_error = spool_->spool_error(),
            .spool_dir = spool_->dir(),
            .missing_temp_dir = made_spool_ ? spool_->missing_dir() : std::string()};
  }

 private:
  int fd_ = -1;
  bool owned_ = false;
  int read_error_ = 0;
  std::shared_ptr<StreamSpool> spool_;
  bool made_spool_ = false;
};

class FdOutput : public Output {
 public:
  FdOutput(std::shared_ptr<FdWriter> writer, bool owned) : writer_(std::move(writer)), owned_(owned) {}
  ~FdOutput() override { close(); }
  void write_out(std::string_view bytes) override { writer_->write(bytes); }
  bool close() override {
    if (closed_) return !writer_->failed();
    closed_ = true;
    bool ok = writer_->flush();
    if (!owned_) return ok;  // the standard output stays open for the other user
    if (owned_ && ::close(writer_->fd()) != 0 && ok) writer_->fail();
    return !writer_->failed();
  }

 private:
  std::shared_ptr<FdWriter> writer_;
  bool owned_;
  bool closed_ = false;
};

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
  // would answer from that bit, and on a large BBS that call is a third of
  // the run.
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

PosixFileSystem::PosixFileSystem(DriveMap drives) : drives_(std::move(drives)) {
  std::vector<char> buf(PATH_MAX);
  while (getcwd(buf.data(), buf.size()) == nullptr && errno == ERANGE) buf.resize(buf.size() * 2);
  cwd_ = buf.data();
  if (cwd_.empty() || cwd_.back() != '/') cwd_ += '/';
}

PosixFileSystem::~PosixFileSystem() = default;

std::string PosixFileSystem::host_name(const std::string& name) { return map_dos_name(name, drives_); }

std::string PosixFileSystem::directory_problem(const std::string& path) { return host::directory_problem(path); }

std::string PosixFileSystem::full_path(const std::string& name) {
  std::string mapped = host_name(name);
  if (mapped.empty() || mapped.front() != '/') mapped = cwd_ + mapped;
  return normalize_path(mapped);
}

std::shared_ptr<const DirIndex> PosixFileSystem::index_of(const std::string& dir_path, int dirfd, int* error) {
  return cache_.load(dir_path, dirfd, error);
}

std::string PosixFileSystem::resolve(const std::string& path, int* error) {
  if (path.empty() || has_nul(path) || entry_exists(AT_FDCWD, path.c_str())) return path;
  bool absolute = path.front() == '/';
  std::string done = absolute ? "/" : "";
  std::size_t i = 0;
  while (i < path.size()) {
    std::size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string part = path.substr(i, j - i);
    bool last = j == path.size();
    i = j + 1;
    if (part.empty()) continue;
    std::string candidate = done + part;
    if (!entry_exists(AT_FDCWD, candidate.c_str()) && part != "." && part != "..") {
      std::string dir = done.empty() ? "./" : done;
      int dirfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (dirfd < 0) {
        if (error != nullptr && errno != ENOENT && errno != ENOTDIR) *error = errno;
        return path;
      }
      std::shared_ptr<const DirIndex> index = index_of(dir, dirfd, error);
      std::string_view actual = index != nullptr ? index->find(part) : std::string_view();
      close(dirfd);
      if (actual.empty()) return path;
      candidate = done + std::string(actual);
    }
    done = candidate;
    if (!last || path.back() == '/') done += '/';
  }
  return done;
}

int PosixFileSystem::open_for_reading(const std::string& name, bool regular_only) {
  last_error_ = 0;
  std::string path = host_name(name);
  if (has_nul(path)) return -1;
  // Opened non-blocking, so that a FIFO with no writer does not hang the open;
  // then blocking again, so that a slow writer is waited for rather than
  // taken as the end of the file (with no writer at all, a read gives the end).
  std::string resolved = resolve(path);
  struct stat st;
  // Not even opened when only a regular file will do, nor when it is a
  // device that is not to be read: opening a FIFO or a device can have
  // effects of its own.
  const bool seen = stat(resolved.c_str(), &st) == 0;
  if (seen && refusal_to_read(st) == InputRefusal::device) return -1;
  if (regular_only && (!seen || !S_ISREG(st.st_mode))) return -1;
  int fd = open(resolved.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    last_error_ = errno;
    return -1;
  }
  if (fstat(fd, &st) != 0) {
    last_error_ = errno;
    close(fd);
    return -1;
  }
  if (S_ISDIR(st.st_mode) || (regular_only && !S_ISREG(st.st_mode)) || refusal_to_read(st) != InputRefusal::none) {
    // A directory opens for reading on POSIX, but holds no lines.
    if (S_ISDIR(st.st_mode)) last_error_ = EISDIR;
    close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  inputs_.record(fd);
  return fd;
}

std::unique_ptr<ByteSource> PosixFileSystem::open_text(const std::string& name) {
  if (name.empty()) {
    last_error_ = 0;
    inputs_.record(STDIN_FILENO);
    return std::make_unique<FdSource>(STDIN_FILENO, false);
  }
  int fd = open_for_reading(name);
  if (fd < 0) return nullptr;
  return std::make_unique<FdSource>(fd, true);
}

InputRefusal PosixFileSystem::refusal_to_read(const struct stat& st) const {
  // The null device ends at once: an include of /dev/null is an empty one.
  if ((S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) && !is_null_device(st)) return InputRefusal::device;
  if (stream_files_.count({st.st_dev, st.st_ino}) != 0) return InputRefusal::written;
  return InputRefusal::none;
}

InputRefusal PosixFileSystem::input_refusal(const std::string& name) {
  if (name.empty()) return InputRefusal::none;
  const std::string path = host_name(name);
  struct stat st;
  if (has_nul(path) || stat(resolve(path).c_str(), &st) != 0) return InputRefusal::none;
  return refusal_to_read(st);
}

void PosixFileSystem::record_stream_file(int fd) {
  struct stat st;
  if (fstat(fd, &st) == 0 && (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode))) stream_files_.emplace(st.st_dev, st.st_ino);
}

std::unique_ptr<ByteSource> PosixFileSystem::open_text_ahead(const std::string& name) {
  if (name.empty()) return nullptr;
  int fd = open_for_reading(name, true);
  if (fd < 0) return nullptr;
  return std::make_unique<FdSource>(fd, true);
}

std::unique_ptr<RecordFile> PosixFileSystem::open_binary(const std::string& name) {
  const bool owned = !name.empty();
  int fd = STDIN_FILENO;
  if (owned) {
    fd = open_for_reading(name);
    if (fd < 0) return nullptr;
  } else {
    inputs_.record(fd);
  }
  char probe;
  struct stat st;
  if (pread(fd, &probe, 0, 0) == 0 || errno != ESPIPE || fstat(fd, &st) != 0) {
    return std::make_unique<FdRecordFile>(fd, owned);
  }
  // A stream: every scan of it in this run reads the one copy, whichever
  // name leads to it (the standard input, /dev/stdin, a FIFO).
  const std::string key = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  if (auto known = spools_.find(key); known != spools_.end()) {
    if (owned) close(fd);
    return std::make_unique<FdRecordFile>(known->second, false);
  }
  auto spool = std::make_shared<StreamSpool>(fd, owned);
  spools_.emplace(key, spool);
  return std::make_unique<FdRecordFile>(std::move(spool), true);
}

std::unique_ptr<Output> PosixFileSystem::create_telling(const std::string& name, OutputNotices& notices) {
  const int refused_before = refusals_;
  errno = 0;
  std::unique_ptr<Output> file = create_file(name, notices);
  const int error_after = errno;
  last_error_ = 0;
  if (file || refusals_ != refused_before) return file;
  // The way to the name tells why when it cannot be walked (no such
  // directory, no search permission, no descriptor left); else the call
  // that failed last said it.
  const std::string path = host_name(name);
  if (name.empty() || has_nul(path) || named_descriptor(path)) return file;
  const OutputPlace place = place_of(path);
  last_error_ = place.result == OutputPlace::Result::failed ? place.error : error_after;
  return file;
}

std::unique_ptr<Output> PosixFileSystem::create(const std::string& name, OutputNotices& notices) {
  return create_telling(name, notices);
}

std::unique_ptr<Output> PosixFileSystem::create_raw(const std::string& name, OutputNotices& notices) {
  return create_telling(name, notices);
}

std::unique_ptr<Output> PosixFileSystem::create_raw_last(const std::string& name, OutputNotices& notices) {
  std::unique_ptr<Output> file = create_telling(name, notices);
  if (file) put_last(*file);
  return file;
}

// A name in the site's directory: walked to, so that the directory itself is
// reached as every output's is.
constexpr std::string_view kSiteIndexLeaf = "index.html";

// The site's directory, open as an O_PATH descriptor for the whole run. The
// names it held when it was opened tell a page's own entry from one of
// another letter case that a case-insensitive file system gives for it.
class PosixSite final : public SiteDirectory {
 public:
  PosixSite(PosixFileSystem& fs, UniqueFd dir) : fs_(fs), dir_(std::move(dir)) {
    int fd = openat(dir_.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = fd >= 0 ? fdopendir(fd) : nullptr;
    if (listing == nullptr) {
      if (fd >= 0) close(fd);
      return;
    }
    names_known_ = true;
    while (const dirent* entry = readdir(listing)) names_.emplace(entry->d_name);
    closedir(listing);
  }

  std::unique_ptr<Output> create_page(const std::string& leaf, const std::string& name, bool last,
                                      OutputNotices& notices) override {
    const PageSpot spot = spot_of(leaf);
    if (spot == PageSpot::twin) {
      fs_.refuse(name, {OutputNotice::Kind::refused_case_twin, twin_of(leaf), 0}, notices);
      return nullptr;
    }
    if (spot == PageSpot::not_a_file) {
      notices.notice({.kind = OutputNotice::Kind::not_replaced, .name = name, .reason = std::strerror(EISDIR)});
      return nullptr;
    }
    return fs_.create_page(dir_.fd, leaf, name, last, notices);
  }

  PageSpot spot_of(const std::string& leaf) override {
    struct stat st;
    if (fstatat(dir_.fd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return PageSpot::free;
    if (names_known_ && names_.count(leaf) == 0) return PageSpot::twin;
    if (S_ISLNK(st.st_mode)) return PageSpot::link;
    if (S_ISREG(st.st_mode)) return PageSpot::file;
    return PageSpot::not_a_file;
  }

  bool remove_stale_pages(const std::function<bool(std::string_view)>& stale, const std::string& shown_dir,
                          OutputNotices& notices) override {
    int fd = openat(dir_.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = fd >= 0 ? fdopendir(fd) : nullptr;
    if (listing == nullptr) {
      // Old pages may be there, unseen: told, never passed over in silence.
      const std::string unseen = shown_dir + "area-*.html";
      notices.notice({.kind = OutputNotice::Kind::not_removed, .name = unseen, .reason = std::strerror(errno)});
      if (fd >= 0) close(fd);
      return false;
    }
    std::vector<std::string> names;
    while (const dirent* entry = readdir(listing)) {
      if (stale(entry->d_name)) names.emplace_back(entry->d_name);
    }
    closedir(listing);
    std::sort(names.begin(), names.end());
    struct stat dir;
    if (fstat(dir_.fd, &dir) != 0) return false;
    const uid_t me = geteuid();
    bool removed = true;
    for (const std::string& name : names) {
      const std::string shown = shown_dir + name;
      struct stat st;
      if (fstatat(dir_.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      std::string kept;
      if (!S_ISREG(st.st_mode)) {
        kept = "it is no regular file";
      } else if (st.st_nlink != 1) {
        kept = "it has " + std::to_string(st.st_nlink) + " links";
      } else if (fs_.read_or_written(st)) {
        kept = "this run reads or writes it";
      } else if ((dir.st_mode & S_ISVTX) != 0 && st.st_uid != me && st.st_uid != dir.st_uid) {
        kept = "it belongs to " + user_name(st.st_uid);
      }
      if (!kept.empty()) {
        notices.notice({.kind = OutputNotice::Kind::kept_page, .name = shown, .reason = kept});
        continue;
      }
      if (unlinkat(dir_.fd, name.c_str(), 0) != 0) {
        notices.notice({.kind = OutputNotice::Kind::not_removed, .name = shown, .reason = std::strerror(errno)});
        removed = false;
      }
    }
    return removed;
  }

 private:
  // The entry of the directory that the file system took leaf for.
  std::string twin_of(const std::string& leaf) const {
    for (const std::string& name : names_) {
      if (equal_folded(name, leaf)) return name;
    }
    return leaf;
  }

  PosixFileSystem& fs_;
  UniqueFd dir_;
  bool names_known_ = false;
  std::set<std::string> names_;
};

SiteOpening PosixFileSystem::open_site(const std::string& dir, OutputNotices& notices) {
  std::string path = host_name(dir);
  if (path.empty() || has_nul(path)) return {nullptr, path.empty() ? ENOENT : EINVAL};
  if (path.back() != '/') path.push_back('/');
  // Walked to a name in it, so that the directory is reached as every
  // output's is: through no link of another user.
  OutputPlace place = open_output_place(
      path + std::string(kSiteIndexLeaf), [this](const std::string& key, int dirfd) { return index_of(key, dirfd); },
      false);
  if (place.result == OutputPlace::Result::refused_link) {
    refuse(dir, {OutputNotice::Kind::refused_link, user_name(place.link_owner), 0}, notices);
    return {nullptr, 0};
  }
  if (place.result != OutputPlace::Result::found) return {nullptr, place.error};
  // A directory of the kernel's file systems takes no pages.
  if (std::optional<OutputRefusal> refusal = kind_refusal(place.dir.fd, std::string(kSiteIndexLeaf), nullptr)) {
    refuse(dir, *refusal, notices);
    return {nullptr, 0};
  }
  if (faccessat(place.dir.fd, ".", W_OK | X_OK, AT_EACCESS) != 0) return {nullptr, errno};
  return {std::make_unique<PosixSite>(*this, std::move(place.dir)), 0};
}

std::unique_ptr<Output> PosixFileSystem::create_page(int dirfd, const std::string& leaf, const std::string& name,
                                                     bool last, OutputNotices& notices) {
  struct stat dir;
  if (fstat(dirfd, &dir) != 0) return nullptr;
  struct stat st;
  const bool regular = fstatat(dirfd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
  if (regular && inputs_.holds(st)) {
    refuse(name, {OutputNotice::Kind::refused_input, {}, 0}, notices);
    return nullptr;
  }
  const std::string key = regular ? std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino)
                                  : text_key(dir) + "/" + leaf;
  if (!outputs_.insert(key).second) {
    refuse(name, {OutputNotice::Kind::refused_shared, {}, 0}, notices);
    return nullptr;
  }
  int own = fcntl(dirfd, F_DUPFD_CLOEXEC, 0);
  if (own < 0) return nullptr;
  std::unique_ptr<Output> page =
      start_replacement(replacements_, own, leaf, name, notices, &inputs_, LinkAtTarget::replace);
  if (page && last) put_last(*page);
  return page;
}

bool PosixFileSystem::read_or_written(const struct stat& st) const {
  const FileId id{st.st_dev, st.st_ino};
  return inputs_.holds(st) || replacements_.placed.count(id) != 0 || stream_files_.count(id) != 0;
}

OutputPlace PosixFileSystem::place_of(const std::string& path) {
  return open_output_place(path, [this](const std::string& key, int dirfd) { return index_of(key, dirfd); });
}

std::optional<OutputRefusal> PosixFileSystem::refusal_at(const std::string& path, const OutputPlace* place) {
  if (std::optional<int> fd = named_descriptor(path)) {
    if (*fd == STDERR_FILENO) return OutputRefusal{OutputNotice::Kind::refused_console, {}, 0};
    if (!open_at_start(*fd)) {
      return OutputRefusal{OutputNotice::Kind::refused_descriptor, {}, static_cast<std::uint64_t>(*fd)};
    }
    // Whoever started the run opened it, so whatever it is may be written;
    // but not the run's own input (talvo --json /dev/stdout >> its config).
    struct stat st;
    if (fstat(*fd, &st) == 0 && inputs_.holds(st)) return OutputRefusal{OutputNotice::Kind::refused_read_stream, {}, 0};
    return std::nullopt;
  }
  if (place == nullptr) return std::nullopt;
  if (place->result == OutputPlace::Result::refused_link) {
    return OutputRefusal{OutputNotice::Kind::refused_link, user_name(place->link_owner), 0};
  }
  if (place->result == OutputPlace::Result::found) {
    const struct stat* entry = place->exists ? &place->st : nullptr;
    if (std::optional<OutputRefusal> refusal = kind_refusal(place->dir.fd, place->leaf, entry)) return refusal;
    // A link that leads to a list is refused as a name of a list is.
    if (named_like_an_input(place->leaf) && !named_like_an_input(path)) {
      return OutputRefusal{place->exists ? OutputNotice::Kind::refused_list : OutputNotice::Kind::refused_new_list,
                           {}, 0};
    }
  }
  if (place->result == OutputPlace::Result::found && place->exists) {
    std::string writers = in_place_link_writers(place->dir.fd, place->st);
    if (!writers.empty()) {
      return OutputRefusal{OutputNotice::Kind::refused_hard_link, writers,
                           static_cast<std::uint64_t>(place->st.st_nlink)};
    }
  }
  return std::nullopt;
}

std::optional<OutputRefusal> PosixFileSystem::refusal_of(const std::string& name) {
  if (name.empty()) return std::nullopt;
  std::string path = host_name(name);
  if (has_nul(path)) return std::nullopt;
  if (named_descriptor(path)) return refusal_at(path, nullptr);
  OutputPlace place = place_of(path);
  return refusal_at(path, &place);
}

std::unique_ptr<Output> PosixFileSystem::create_file(const std::string& name, OutputNotices& notices) {
  if (name.empty()) {
    // The standard output stays shared by every output that names it so, but
    // not with one that names its descriptor.
    if (streams_.count(STDOUT_FILENO) != 0) {
      refuse(name, {OutputNotice::Kind::refused_shared, {}, 0}, notices);
      return nullptr;
    }
    struct stat st;
    if (!stdout_writer_ && fstat(STDOUT_FILENO, &st) == 0 && inputs_.holds(st)) {
      refuse(name, {OutputNotice::Kind::refused_read_stream, {}, 0}, notices);
      return nullptr;
    }
    if (!stdout_writer_) {
      stdout_writer_ = std::make_shared<FdWriter>(STDOUT_FILENO, name, notices);
      record_stream_file(STDOUT_FILENO);
    }
    return std::make_unique<FdOutput>(stdout_writer_, false);
  }
  std::string path = host_name(name);
  if (has_nul(path)) return nullptr;
  if (named_descriptor(path)) return create_stream(path, name, notices);
  // The directory is matched like any path; an entry that matches the new
  // name without regard to case is the one replaced.
  OutputPlace place = place_of(path);
  if (std::optional<OutputRefusal> refusal = refusal_at(path, &place)) {
    refuse(name, *refusal, notices);
    return nullptr;
  }
  if (place.result != OutputPlace::Result::found) return nullptr;
  struct stat dir;
  if (fstat(place.dir.fd, &dir) != 0) return nullptr;
  const bool regular = place.exists && S_ISREG(place.st.st_mode);
  if (regular) {
    if (inputs_.holds(place.st)) {
      refuse(name, {OutputNotice::Kind::refused_input, {}, 0}, notices);
      return nullptr;
    }
    if (named_like_an_input(path) || named_like_an_input(place.leaf)) {
      refuse(name, {OutputNotice::Kind::refused_list, {}, 0}, notices);
      return nullptr;
    }
  }
  // Two outputs of one run in one file: the one put in place last would
  // silently take the place of the other. A new file is known by its
  // directory and name, wherever the links that led there stand.
  if (regular || !place.exists) {
    std::string key = regular ? std::to_string(place.st.st_dev) + ":" + std::to_string(place.st.st_ino)
                              : text_key(dir) + "/" + place.leaf;
    if (!outputs_.insert(key).second) {
      refuse(name, {OutputNotice::Kind::refused_shared, {}, 0}, notices);
      return nullptr;
    }
    // A regular file, or none yet, is replaced only by a run that succeeds.
    return start_replacement(replacements_, place.dir.release(), place.leaf, name, notices, &inputs_);
  }
  // Devices and FIFOs are written directly. Non-blocking, so that a FIFO
  // without a reader fails instead of hanging; never created nor truncated,
  // and never through a link swapped in since it was looked at.
  int fd = openat(place.dir.fd, place.leaf.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
  struct stat st;
  if (fd < 0) return nullptr;
  if (fstat(fd, &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) {
    close(fd);
    return nullptr;
  }
  if (std::optional<OutputRefusal> refusal = opened_kind_refusal(fd)) {
    close(fd);
    refuse(name, *refusal, notices);
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  record_stream_file(fd);
  return std::make_unique<FdOutput>(std::make_shared<FdWriter>(fd, name, notices), true);
}

std::unique_ptr<Output> PosixFileSystem::create_stream(const std::string& path, const std::string& name,
                                                       OutputNotices& notices) {
  if (std::optional<OutputRefusal> refusal = refusal_at(path, nullptr)) {
    refuse(name, *refusal, notices);
    return nullptr;
  }
  const int fd = *named_descriptor(path);
  // Written where the descriptor stands (appended where it was opened to
  // append), never renamed over: what it reaches keeps what it held. One
  // output to a descriptor, and none into a file that another output replaces.
  struct stat st;
  bool taken = streams_.count(fd) != 0 || (fd == STDOUT_FILENO && stdout_writer_ != nullptr);
  if (!taken && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    taken = !outputs_.insert(std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino)).second;
  }
  if (taken) {
    refuse(name, {OutputNotice::Kind::refused_shared, {}, 0}, notices);
    return nullptr;
  }
  streams_.insert(fd);
  record_stream_file(fd);
  return std::make_unique<FdOutput>(std::make_shared<FdWriter>(fd, name, notices), false);
}

bool PosixFileSystem::commit_outputs() { return commit_replacements(replacements_); }

void PosixFileSystem::refuse(const std::string& name, const OutputRefusal& why, OutputNotices& notices) {
  ++refusals_;
  notices.notice({.kind = why.kind, .name = name, .reason = why.reason, .count = why.count});
}

std::unique_ptr<AreaDirectory> PosixFileSystem::open_directory(const std::string& dir) {
  int error = 0;
  std::string resolved = resolve(dir, &error);
  std::string host_path = normalize_path(!resolved.empty() && resolved.front() == '/' ? resolved : cwd_ + resolved);
  if (host_path.empty() || host_path.back() != '/') host_path.push_back('/');
  return std::make_unique<PosixAreaDirectory>(*this, std::move(resolved), std::move(host_path), error);
}

}  // namespace talvo::host
