#pragma once
#include <string>
#include <string_view>

namespace talvo::host {

class Console;

// Buffered writing to a file descriptor. The first failed write is told on the
// console as "Unable to write " and the name, once; later writes are dropped.
class FdWriter {
 public:
  FdWriter(int fd, std::string name, Console& console);
  void write(std::string_view bytes);
  // Writes out the buffer; false when any write so far failed.
  bool flush();
  bool failed() const { return failed_; }
  // Counts a failure met outside write() (closing the file, say).
  void fail();
  int fd() const { return fd_; }

 private:
  bool emit(const char* data, std::size_t size);

  int fd_;
  std::string name_;
  Console& console_;
  std::string buffer_;
  bool failed_ = false;
};

}  // namespace talvo::host
