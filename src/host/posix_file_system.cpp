#include "host/posix_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "host/directory_problem.h"
#include "host/output_kind.h"
#include "host/paths.h"
#include "host/posix_file_system_parts.h"
#include "host/stream_spool.h"


namespace talvo::host {

namespace {

bool entry_exists(int dirfd, const char* name) {
  struct stat st;
  return fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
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
  if (stream_files_.count(file_id(st)) != 0) return InputRefusal::written;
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
  if (fstat(fd, &st) == 0 && (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode))) stream_files_.insert(file_id(st));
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
  const FileId key = file_id(st);
  if (auto known = spools_.find(key); known != spools_.end()) {
    if (owned) close(fd);
    return std::make_unique<FdRecordFile>(known->second, false);
  }
  auto spool = std::make_shared<StreamSpool>(fd, owned);
  spools_.emplace(key, spool);
  return std::make_unique<FdRecordFile>(std::move(spool), true);
}

}  // namespace talvo::host
