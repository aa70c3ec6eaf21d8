/*
 * Gathers small pieces in one buffer and sends them to the descriptor in large runs. A failure on
 * either path ends in fail, whose flag makes write drop what follows.
 */
#include "host/fd_writer.h"

#include <cerrno>
#include <unistd.h>

#include "host/console.h"

namespace talvo::host {

namespace {
constexpr std::size_t kBufferSize = 256 * 1024;
}

FdWriter::FdWriter(int fd, std::string name, Console& console)
    : fd_(fd), name_(std::move(name)), console_(console) {
  buffer_.reserve(kBufferSize);
}

void FdWriter::write(std::string_view bytes) {
  if (failed_) return;
  // The buffer goes out first to keep the bytes in order; a piece of 256 KiB or more then skips
  // it.
  if (buffer_.size() + bytes.size() > kBufferSize) {
    if (!flush()) return;
    if (bytes.size() >= kBufferSize) {
      if (!emit(bytes.data(), bytes.size())) fail();
      return;
    }
  }
  buffer_.append(bytes);
}

bool FdWriter::flush() {
  if (!failed_ && !buffer_.empty() && !emit(buffer_.data(), buffer_.size())) fail();
  buffer_.clear();
  return !failed_;
}

bool FdWriter::emit(const char* data, std::size_t size) {
  while (size > 0) {
    // One call may take only part of the data, so the loop carries on from there.
    ssize_t n = ::write(fd_, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void FdWriter::fail() {
  if (failed_) return;
  failed_ = true;
  buffer_.clear();
  console_.write("Unable to write ");
  console_.write(name_);
  console_.write("\n");
}

}  // namespace talvo::host
