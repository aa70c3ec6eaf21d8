#include "host/output/in_place_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "host/temp_file.h"

namespace talvo::host {

ssize_t TargetWrites::pwrite(int fd, const void* data, std::size_t size, off_t at) {
  return ::pwrite(fd, data, size, at);
}

int TargetWrites::ftruncate(int fd, off_t size) { return ::ftruncate(fd, size); }

int TargetWrites::reserve(int fd, off_t size) { return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size); }

int TargetWrites::fsync(int fd) { return ::fsync(fd); }

namespace {

constexpr std::size_t kBlock = 256 * 1024;

// A descriptor that closes itself.
struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

// Writes size bytes at at, through writes. 0, or the errno of the failure.
int write_all(TargetWrites& writes, int fd, const char* data, std::size_t size, off_t at) {
  for (std::size_t done = 0; done < size;) {
    ssize_t put = writes.pwrite(fd, data + done, size - done, at + static_cast<off_t>(done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return put < 0 ? errno : EIO;
    done += static_cast<std::size_t>(put);
  }
  return 0;
}

// Copies the bytes [0, size) of from into to at the same places. Before each
// write, touched is raised to the end of what it may change. 0, or the errno
// of the failure.
int copy_range(TargetWrites& writes, int from, int to, off_t size, off_t& touched) {
  std::vector<char> block(kBlock);
  for (off_t at = 0; at < size;) {
    std::size_t want = static_cast<std::size_t>(std::min<off_t>(size - at, static_cast<off_t>(block.size())));
    ssize_t got = pread(from, block.data(), want, at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return got < 0 ? errno : EIO;
    touched = std::max(touched, at + got);
    if (int err = write_all(writes, to, block.data(), static_cast<std::size_t>(got), at)) return err;
    at += got;
  }
  return 0;
}

// The target opened for reading: its own descriptor when that reads, else a
// new one on the same file (the descriptor may be for writing only).
int reader_of(int target_fd) {
  int flags = fcntl(target_fd, F_GETFL);
  if (flags < 0) return -1;
  if ((flags & O_ACCMODE) != O_WRONLY) return fcntl(target_fd, F_DUPFD_CLOEXEC, 0);
  return open(("/proc/self/fd/" + std::to_string(target_fd)).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
}

// The old contents in a file without a name under TMPDIR; -1 with errno set
// when they cannot be kept.
int save_old_contents(int target_fd, off_t old_size) {
  Fd reader(reader_of(target_fd));
  if (reader.fd < 0) return -1;
  int saved = unnamed_temp_file();
  if (saved < 0) return -1;
  TargetWrites plain;
  off_t touched = 0;
  if (int err = copy_range(plain, reader.fd, saved, old_size, touched)) {
    ::close(saved);
    errno = err;
    return -1;
  }
  return saved;
}

// Room for the bytes [old_size, size) where the file system cannot reserve
// it: zeros written past the old end, which nobody reads before the copy
// overwrites them. 0, or the errno of the failure.
int write_room(TargetWrites& writes, int target_fd, off_t old_size, off_t size) {
  std::vector<char> zeros(kBlock, '\0');
  for (off_t at = old_size; at < size;) {
    std::size_t part = static_cast<std::size_t>(std::min<off_t>(size - at, static_cast<off_t>(zeros.size())));
    if (int err = write_all(writes, target_fd, zeros.data(), part, at)) return err;
    at += static_cast<off_t>(part);
  }
  return 0;
}

bool synced(TargetWrites& writes, int fd) { return writes.fsync(fd) == 0 || errno == EINVAL; }

// Writes the old contents back over the first touched bytes and cuts the
// target to its old size. 0, or the errno of the failure.
int write_back(TargetWrites& writes, int saved, int target_fd, off_t old_size, off_t touched) {
  off_t ignored = 0;
  if (saved >= 0) {
    if (int err = copy_range(writes, saved, target_fd, std::min(touched, old_size), ignored)) return err;
  }
  if (writes.ftruncate(target_fd, old_size) != 0) return errno;
  if (!synced(writes, target_fd)) return errno;
  return 0;
}

InPlaceCopy refused(int err) { return {InPlaceCopy::Result::refused, err, 0}; }

InPlaceCopy failed(int err, int restore_err) {
  if (restore_err == 0) return {InPlaceCopy::Result::restored, err, 0};
  return {InPlaceCopy::Result::restore_failed, err, restore_err};
}

}  // namespace

InPlaceCopy copy_in_place(int data_fd, off_t size, int target_fd, TargetWrites& writes) {
  struct stat st;
  if (fstat(target_fd, &st) != 0) return refused(errno);
  const off_t old_size = st.st_size;
  Fd saved(-1);
  if (old_size > 0) {
    saved.fd = save_old_contents(target_fd, old_size);
    if (saved.fd < 0) return refused(errno);
  }
  if (size > old_size && writes.reserve(target_fd, size) != 0) {
    if (errno != EOPNOTSUPP && errno != ENOSYS) return refused(errno);
    if (int err = write_room(writes, target_fd, old_size, size)) {
      // Only past the old end was written: cut off, the file is as it was.
      if (writes.ftruncate(target_fd, old_size) != 0) return failed(err, errno);
      return refused(err);
    }
  }
  off_t touched = 0;
  int err = copy_range(writes, data_fd, target_fd, size, touched);
  if (err == 0 && size < old_size) {
    touched = old_size;  // what lay past the new end goes with the cut
    if (writes.ftruncate(target_fd, size) != 0) err = errno;
  }
  if (err == 0 && !synced(writes, target_fd)) err = errno;
  if (err == 0) return {};
  return failed(err, write_back(writes, saved.fd, target_fd, old_size, touched));
}

InPlaceCopy copy_in_place(int data_fd, off_t size, int target_fd) {
  TargetWrites system;
  return copy_in_place(data_fd, size, target_fd, system);
}

}  // namespace talvo::host
