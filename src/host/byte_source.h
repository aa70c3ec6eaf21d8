#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace talvo::host {

// What went wrong while a RecordFile was read, beyond its end being reached:
// errno values, 0 where nothing went wrong.
struct RecordTrouble {
  int read_error = 0;   // a read of the file itself failed
  int spool_error = 0;  // the copy of a stream that cannot seek could not be made or written
  std::string spool_dir{};  // where that copy was to go
  // TMPDIR named a directory that does not exist, so the copy went to /tmp;
  // set only for the file that made the copy.
  std::string missing_temp_dir{};
};

// A file opened for reading as a stream of bytes.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to n bytes. Returns the count read, 0 at the end, or -1 on a read
  // error; error() then says why.
  virtual long read(char* buffer, std::size_t n) = 0;
  // The errno of the read that gave -1; 0 while none has.
  virtual int error() const { return 0; }
  // Reads up to n bytes at offset, counted from the first byte that read()
  // gave, without moving read()'s place: a text file's encoding is judged
  // from bytes its lines have not reached yet. Returns the count read, 0 at
  // the end, -1 where that cannot be done (trouble() may tell why).
  virtual long read_ahead(std::uint64_t, char*, std::size_t) { return -1; }
  // A stream that cannot seek is copied to be read ahead: what went wrong
  // with that copy.
  virtual RecordTrouble trouble() const { return {}; }
};

// A binary file read by position (the area file).
class RecordFile {
 public:
  virtual ~RecordFile() = default;
  // Reads exactly n bytes from offset. False when fewer are there or the read
  // fails (trouble() tells which); the buffer is then undefined.
  virtual bool read_at(std::uint64_t offset, char* buffer, std::size_t n) = 0;
  virtual RecordTrouble trouble() const { return {}; }
};

}  // namespace talvo::host
