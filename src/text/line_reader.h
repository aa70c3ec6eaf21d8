#pragma once
#include <memory>
#include <string>

#include "host/byte_source.h"

namespace talvo::text {

// Reads a text file one line at a time, with the DOS rules: CR ends a line and
// an LF right after it belongs to that line end; Ctrl-Z ends the file; a line is
// cut at 255 characters and the rest of it skipped; the last line needs no line
// end. A file whose first 64 KiB hold no CR but some LF is a POSIX text file:
// there each LF ends a line (and a CR right before it belongs to the line end).
// A read error ends the file, and error() tells it. Only one buffer and one
// line are held in memory.
class LineReader {
 public:
  explicit LineReader(host::ByteSource& source);
  // Reads the next line into line (without its line end). False at the end.
  bool next(std::string& line);
  // The errno of a read error that ended the file early; 0 while none has.
  int error() const { return error_; }

 private:
  bool fill();
  bool at_end();

  host::ByteSource& source_;
  std::unique_ptr<char[]> buffer_;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  bool eof_ = false;
  bool lf_mode_ = false;
  bool mode_known_ = false;
  int error_ = 0;
};

}  // namespace talvo::text
