#pragma once
#include <cstddef>
#include <cstdint>

namespace talvo::host {

// A file opened for reading as a stream of bytes.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to n bytes. Returns the count read, 0 at the end, or -1 on a read
  // error (which readers treat as the end of the file).
  virtual long read(char* buffer, std::size_t n) = 0;
};

// A binary file read by position (the area file).
class RecordFile {
 public:
  virtual ~RecordFile() = default;
  // Reads exactly n bytes from offset. False when fewer are there or the read
  // fails; the buffer is then undefined.
  virtual bool read_at(std::uint64_t offset, char* buffer, std::size_t n) = 0;
};

}  // namespace talvo::host
