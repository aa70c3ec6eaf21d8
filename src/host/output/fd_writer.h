#pragma once
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace talvo::host {

class OutputNotices;

// Buffered writing to a file descriptor. The first failed write is told as a
// write_failed notice under the name, once; later writes are dropped.
class FdWriter {
 public:
  FdWriter(int fd, std::string name, OutputNotices& notices);
  // The common case, a piece that fits in the buffer, is a copy and nothing
  // more: the listing is written in many small pieces.
  void write(std::string_view bytes) {
    if (bytes.size() <= room_ - used_) {
      // An empty piece may carry no data pointer, which memcpy must not get.
      if (!bytes.empty()) std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
      used_ += bytes.size();
      return;
    }
    write_through(bytes);
  }
  // The buffer's free part, for an owner that copies into it directly: it
  // fills [free_begin(), free_end()) and tells how far with took() before
  // any other call. Empty once failed.
  char* free_begin() { return buffer_.get() + used_; }
  char* free_end() { return buffer_.get() + room_; }
  void took(const char* next) { used_ = static_cast<std::size_t>(next - buffer_.get()); }
  // Writes out the buffer; false when any write so far failed.
  bool flush();
  bool failed() const { return failed_; }
  // Counts a failure met outside write() (closing the file, say).
  void fail();
  int fd() const { return fd_; }

 private:
  void write_through(std::string_view bytes);
  bool emit(const char* data, std::size_t size);

  int fd_;
  std::string name_;
  OutputNotices& notices_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  std::size_t room_;  // the buffer's size; 0 once failed, so that writes come to write_through
  bool failed_ = false;
};

}  // namespace talvo::host
