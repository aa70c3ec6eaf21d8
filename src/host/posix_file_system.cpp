#include "host/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "host/output_notice.h"
#include "host/output_path.h"
#include "host/output_target.h"
#include "host/paths.h"
#include "host/replacing_output.h"
#include "host/start_descriptors.h"
#include "host/stream_spool.h"
#include "host/temp_file.h"
#include "host/utf8_output.h"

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
    if (name.empty() || has_nul(name)) return false;
    if (name.find('/') != std::string::npos) return lookup_path(name, facts);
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
    if (name.empty()) return false;
    if (open_error_ != 0 || dirfd_ < 0 || (index_ && !as_written_first_)) return lookup_otherwise(name, facts);
    struct stat st;
    if (fstatat(dirfd_, name.c_str(), &st, 0) == 0) {
      return regular_and_readable(dirfd_, name.c_str(), st, facts, owner_bits_decide_);
    }
    if (errno != ENOENT) return false;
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
      if (errno == ENOENT) facts.directory_error = open_error_;
      return false;
    }
    if (dirfd_ < 0) return lookup_path(name, facts);
    std::string_view actual = index_->find(name);
    if (actual.empty()) return facts_of(dirfd_, name.c_str(), facts, owner_bits_decide_);
    note_case(actual == name);
    if (facts_of(dirfd_, std::string(actual).c_str(), facts, owner_bits_decide_)) {
      if (actual != name) facts.disk_name.assign(actual);
      return true;
    }
    return facts_of(dirfd_, name.c_str(), facts, owner_bits_decide_);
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
    if (!facts_of(dirfd_, std::string(actual).c_str(), facts, owner_bits_decide_)) return false;
    if (actual != name) facts.disk_name.assign(actual);
    return true;
  }

  // A name with a directory part of its own, or any name where the
  // directory gave no descriptor: resolved as a whole path.
  bool lookup_path(const std::string& name, FileFacts& facts) {
    std::string full = path_ + name;
    const std::string resolved = fs_.resolve(full);
    if (!facts_of(AT_FDCWD, resolved.c_str(), facts, false)) return false;
    if (resolved != full && resolved.starts_with(path_)) facts.disk_name = resolved.substr(path_.size());
    return true;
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
  static bool facts_of(int dirfd, const char* name, FileFacts& facts, bool owner_bits) {
    struct stat st;
    if (fstatat(dirfd, name, &st, 0) != 0) return false;
    return regular_and_readable(dirfd, name, st, facts, owner_bits);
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

PosixFileSystem::PosixFileSystem(DriveMap drives, std::optional<CodePage> utf8_from)
    : drives_(std::move(drives)), utf8_from_(std::move(utf8_from)) {
  std::vector<char> buf(PATH_MAX);
  while (getcwd(buf.data(), buf.size()) == nullptr && errno == ERANGE) buf.resize(buf.size() * 2);
  cwd_ = buf.data();
  if (cwd_.empty() || cwd_.back() != '/') cwd_ += '/';
}

PosixFileSystem::~PosixFileSystem() = default;

std::string PosixFileSystem::host_name(const std::string& name) { return map_dos_name(name, drives_); }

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
  std::string path = host_name(name);
  if (has_nul(path)) return -1;
  // Opened non-blocking, so that a FIFO with no writer does not hang the open;
  // then blocking again, so that a slow writer is waited for rather than
  // taken as the end of the file (with no writer at all, a read gives the end).
  std::string resolved = resolve(path);
  struct stat st;
  // Not even opened when only a regular file will do: opening a FIFO or a
  // device can have effects of its own.
  if (regular_only && (stat(resolved.c_str(), &st) != 0 || !S_ISREG(st.st_mode))) return -1;
  int fd = open(resolved.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || (regular_only && !S_ISREG(st.st_mode))) {
    close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  inputs_.record(fd);
  return fd;
}

std::unique_ptr<ByteSource> PosixFileSystem::open_text(const std::string& name) {
  if (name.empty()) {
    inputs_.record(STDIN_FILENO);
    return std::make_unique<FdSource>(STDIN_FILENO, false);
  }
  int fd = open_for_reading(name);
  if (fd < 0) return nullptr;
  return std::make_unique<FdSource>(fd, true);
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

std::unique_ptr<Output> PosixFileSystem::create(const std::string& name, OutputNotices& notices) {
  std::unique_ptr<Output> file = create_file(name, notices);
  if (utf8_from_ && file) return std::make_unique<Utf8Output>(std::move(file), *utf8_from_);
  return file;
}

std::unique_ptr<Output> PosixFileSystem::create_raw(const std::string& name, OutputNotices& notices) {
  return create_file(name, notices);
}

std::unique_ptr<Output> PosixFileSystem::create_raw_last(const std::string& name, OutputNotices& notices) {
  std::unique_ptr<Output> file = create_file(name, notices);
  if (file) put_last(*file);
  return file;
}

bool PosixFileSystem::remove_files(const std::string& dir, const std::function<bool(std::string_view)>& stale,
                                   OutputNotices& notices) {
  std::string path = host_name(dir);
  if (path.empty() || has_nul(path)) return false;
  if (path.back() != '/') path.push_back('/');
  // Walked to a name in it, so that the directory is reached as its outputs
  // were: through no link of another user.
  OutputPlace place = place_of(path + "index.html");
  if (place.result != OutputPlace::Result::found) return false;
  int fd = openat(place.dir.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* listing = fdopendir(fd);
  if (listing == nullptr) {
    close(fd);
    return false;
  }
  std::vector<std::string> names;
  while (const dirent* entry = readdir(listing)) {
    if (stale(entry->d_name)) names.emplace_back(entry->d_name);
  }
  bool removed = true;
  for (const std::string& name : names) {
    struct stat st;
    // Only files: a link or a directory of that name was not written by a run.
    if (fstatat(dirfd(listing), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (unlinkat(dirfd(listing), name.c_str(), 0) != 0) {
      const std::string told = dir + (dir.back() == '/' ? "" : "/") + name;
      notices.notice({.kind = OutputNotice::Kind::not_removed, .name = told, .reason = std::strerror(errno)});
      removed = false;
    }
  }
  closedir(listing);
  return removed;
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
    return std::nullopt;
  }
  if (place == nullptr) return std::nullopt;
  if (place->result == OutputPlace::Result::refused_link) {
    return OutputRefusal{OutputNotice::Kind::refused_link, user_name(place->link_owner), 0};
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
    if (!stdout_writer_) stdout_writer_ = std::make_shared<FdWriter>(STDOUT_FILENO, name, notices);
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
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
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
