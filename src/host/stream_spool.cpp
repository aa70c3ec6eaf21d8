/*
 * Lets a stream that is read once, front to back, be read at any offset, by copying it into a
 * temporary file as far as each request needs. Both read methods call fill_to first, then pread
 * the copy. copied_ counts the stream bytes held there; ended_, set at the end of the stream or on
 * an error, stops further filling for good.
 */
#include "host/stream_spool.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace talvo::host {

StreamSpool::StreamSpool(int fd, bool owned) : stream_(fd), owned_(owned), copy_(make_unnamed_temp_file()) {
  if (copy_.fd < 0) spool_error_ = copy_.error;
}

StreamSpool::~StreamSpool() {
  if (owned_) close(stream_);
  if (copy_.fd >= 0) close(copy_.fd);
}

void StreamSpool::fill_to(std::uint64_t end) {
  char chunk[65536];
  while (!ended_ && copied_ < end) {
    ssize_t got = ::read(stream_, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got < 0) read_error_ = errno;
      ended_ = true;
      return;
    }
    for (std::size_t done = 0; done < static_cast<std::size_t>(got);) {
      ssize_t put = pwrite(copy_.fd, chunk + done, static_cast<std::size_t>(got) - done,
                           static_cast<off_t>(copied_ + done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        spool_error_ = put < 0 ? errno : ENOSPC;
        ended_ = true;
        return;
      }
      done += static_cast<std::size_t>(put);
    }
    // Counted only once the whole chunk is stored, so every byte below copied_ can be read back.
    copied_ += static_cast<std::uint64_t>(got);
  }
}

bool StreamSpool::read_at(std::uint64_t offset, char* buffer, std::size_t n) {
  if (copy_.fd < 0) return false;
  fill_to(offset + n);
  // All or nothing: a range that runs past the end fails, with buffer untouched.
  if (copied_ < offset + n) return false;
  for (std::size_t done = 0; done < n;) {
    ssize_t got = pread(copy_.fd, buffer + done, n - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      spool_error_ = got < 0 ? errno : EIO;
      return false;
    }
    done += static_cast<std::size_t>(got);
  }
  return true;
}

long StreamSpool::read_some(std::uint64_t offset, char* buffer, std::size_t n) {
  if (copy_.fd < 0) return -1;
  fill_to(offset + n);
  // Bytes copied before an error are still served; only at or past copied_ does the result tell an
  // error (-1) from the plain end (0).
  if (copied_ <= offset) return read_error_ != 0 || spool_error_ != 0 ? -1 : 0;
  // With copied_ 100, offset 90 and n 20, 10 bytes are available.
  const auto available = static_cast<std::size_t>(std::min<std::uint64_t>(n, copied_ - offset));
  for (;;) {
    ssize_t got = pread(copy_.fd, buffer, available, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      spool_error_ = got < 0 ? errno : EIO;
      return -1;
    }
    return static_cast<long>(got);
  }
}

}  // namespace talvo::host
