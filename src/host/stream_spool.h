#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/temp_file.h"

namespace talvo::host {

// A stream that cannot seek (a pipe on the standard input), copied as far as
// it has been read into a temporary file without a name, so that it can be
// read by position while memory stays the same whatever its length. Never
// kept in memory instead: a copy that cannot be made or written fails the
// reads that need it. One copy serves every scan of the stream in a run, so
// that a second scan finds the same records as the first.
class StreamSpool {
 public:
  // Takes the stream fd (closed with the spool when owned) and makes the copy.
  StreamSpool(int fd, bool owned);
  ~StreamSpool();
  StreamSpool(const StreamSpool&) = delete;
  StreamSpool& operator=(const StreamSpool&) = delete;

  // Exactly n bytes from offset; false when the stream ended before them or
  // reading or copying failed.
  bool read_at(std::uint64_t offset, char* buffer, std::size_t n);
  // Up to n bytes from offset: the count read, 0 when the stream ended
  // before offset, -1 when reading or copying failed.
  long read_some(std::uint64_t offset, char* buffer, std::size_t n);

  int read_error() const { return read_error_; }    // errno of a failed read of the stream
  int spool_error() const { return spool_error_; }  // errno of a failure to make or write the copy
  const std::string& dir() const { return copy_.dir; }
  const std::string& missing_dir() const { return copy_.missing_dir; }

 private:
  // Copies the stream until end bytes are there, or it ends or fails.
  void fill_to(std::uint64_t end);

  int stream_;
  bool owned_;
  TempFile copy_;
  std::uint64_t copied_ = 0;
  bool ended_ = false;
  int read_error_ = 0;
  int spool_error_ = 0;
};

}  // namespace talvo::host
