#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "host/byte_source.h"
#include "host/code_page.h"

namespace talvo::text {

// Reads a text file one line at a time: a line ends at CR LF, at a lone CR or
// at a lone LF, in any mix within one file; Ctrl-Z ends the file; a line is
// cut at 255 characters and the rest of it skipped; the last line needs no
// line end. A file that begins with the UTF-8 byte-order mark is UTF-8
// whatever the run's code page is: the mark is skipped and the text turned
// into the run's code page as it is read, so that a line is still one byte
// per character. When the run itself works in UTF-8, a line is cut at 255
// characters of one to four bytes, and nothing is converted. A read error
// ends the file, and error() tells it. Only one buffer and one line are held
// in memory.
class LineReader {
 public:
  // run_page: the code page that the run works in, which a UTF-8 file is
  // turned into; null leaves a UTF-8 file's text as it is (the mark still
  // skipped). It must outlive the reader.
  explicit LineReader(host::ByteSource& source, const host::CodePage* run_page = nullptr);
  // Reads the next line into line (without its line end). False at the end.
  bool next(std::string& line);
  // The same, without a copy: line is valid until the next call.
  bool next(std::string_view& line);
  // The errno of a read error that ended the file early; 0 while none has.
  int error() const { return error_; }

 private:
  bool fill();
  bool at_end() { return pos_ >= len_ && !fill(); }
  // Reads into the buffer after its first len_ bytes; false at the end.
  bool read_more();
  // The offset of the first CR or LF at or after pos_; len_ when there is none.
  std::size_t line_end() const;

  // Ends the line whose end (CR or LF) is at end.
  void pass_line_end(std::size_t end);

  host::ByteSource& source_;
  const host::CodePage* run_page_;
  const bool utf8_text_;  // the run works in UTF-8: lines are cut at 255 characters, not bytes
  std::unique_ptr<char[]> buffer_;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  // The line before ended at a CR: an LF that comes next belongs to it. It
  // is looked for only when the next line is asked for, so that a line
  // handed out is never overwritten by a read.
  bool after_cr_ = false;
  std::string spill_;  // a line that goes on past the end of the buffer
  bool eof_ = false;
  bool started_ = false;  // the start of the file has been looked at for the mark
  bool utf8_ = false;     // the file is UTF-8, turned into run_page_
  // The first bytes of a UTF-8 character whose rest the next read brings.
  char unfinished_[4] = {};
  std::size_t unfinished_size_ = 0;
  int error_ = 0;
};

}  // namespace talvo::text
