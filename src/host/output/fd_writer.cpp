#include "host/output/fd_writer.h"

#include <cerrno>
#include <unistd.h>

#include "host/output.h"
#include "host/output_notice.h"

namespace talvo::host {

FdWriter::FdWriter(int fd, std::string name, OutputNotices& notices)
    : fd_(fd), name_(std::move(name)), notices_(notices), buffer_(new char[kOutputBuffer]), room_(kOutputBuffer) {}

// A piece that does not fit: the buffer goes out first, and a piece as large
// as the buffer goes straight after it.
void FdWriter::write_through(std::string_view bytes) {
  if (failed_) return;
  if (!flush()) return;
  if (bytes.size() >= kOutputBuffer) {
    if (!emit(bytes.data(), bytes.size())) fail();
    return;
  }
  std::memcpy(buffer_.get(), bytes.data(), bytes.size());
  used_ = bytes.size();
}

bool FdWriter::flush() {
  if (!failed_ && used_ > 0 && !emit(buffer_.get(), used_)) fail();
  used_ = 0;
  return !failed_;
}

bool FdWriter::emit(const char* data, std::size_t size) {
  while (size > 0) {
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
  used_ = 0;
  room_ = 0;
  notices_.notice({OutputNotice::Kind::write_failed, name_, {}});
}

}  // namespace talvo::host
