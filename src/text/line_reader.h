#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/byte_source.h"
#include "text/helpers.h"
#include "text/utf8_judge.h"

namespace talvo::text {

// How the encoding of a text file is found.
enum class Utf8Detection {
  by_content,  // the byte-order mark, or well-formed UTF-8 that holds a character beyond ASCII
  mark_only,   // the byte-order mark alone (--no-utf8-detection)
  always,      // every file is UTF-8 (--codepage UTF-8)
};

// Reads a text file one line at a time: a line ends at CR LF, at a lone CR or
// at a lone LF, in any mix within one file; Ctrl-Z ends the file; a line is
// cut at 255 characters and the rest of it skipped; the last line needs no
// line end. A read error ends the file, and error() tells it. Only one
// buffer and one line are held in memory.
//
// The text is handed out as the file holds it, in the run's code page or in
// UTF-8, and utf8() tells which. A file that begins with the UTF-8
// byte-order mark is UTF-8 (the mark skipped); so, judged by content, is a
// file whose bytes up to Ctrl-Z are well-formed UTF-8 and hold a character
// beyond ASCII. The judgement is made once the reading reaches a byte above
// 0x7F, before any line of that buffer is handed out: the bytes from there
// on are looked through ahead (ByteSource::read_ahead), a buffer at a time.
// Lines before it are ASCII, the same in either encoding. A UTF-8 line is
// cut at 255 characters of one to four bytes.
class LineReader {
 public:
  explicit LineReader(host::ByteSource& source, Utf8Detection detection = Utf8Detection::by_content);
  // Reads the next line into line (without its line end). False at the end.
  bool next(std::string& line);
  // The same, without a copy: line is valid until the next call.
  bool next(std::string_view& line);
  // The errno of a read error that ended the file early; 0 while none has.
  int error() const { return error_; }
  // The lines handed out so far are UTF-8 (see above).
  bool utf8() const { return utf8_; }
  // The file began with the byte-order mark.
  bool marked() const { return marked_; }

 private:
  bool fill();
  bool at_end() { return pos_ >= len_ && !fill(); }
  // Reads into the buffer after its first len_ bytes; false at the end.
  bool read_more();
  // The offset of the first CR or LF at or after pos_; len_ when there is none.
  std::size_t line_end() const;
  // In UTF-8 a line of 255 characters may take four bytes each; it is cut
  // to 255 characters once it is whole.
  std::size_t line_limit() const { return utf8_ ? 4 * kMaxText : kMaxText; }
  // Takes the fresh bytes of the buffer into the judgement, and settles it
  // once they hold a byte above 0x7F.
  void judge(std::string_view fresh);
  // Takes the rest of the file, after what the reads so far brought, into
  // the judgement.
  void judge_ahead();

  // Ends the line whose end (CR or LF) is at end.
  void pass_line_end(std::size_t end);

  host::ByteSource& source_;
  std::unique_ptr<char[]> buffer_;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  std::uint64_t read_ = 0;  // bytes that read() brought so far
  // The line before ended at a CR: an LF that comes next belongs to it. It
  // is looked for only when the next line is asked for, so that a line
  // handed out is never overwritten by a read.
  bool after_cr_ = false;
  std::string spill_;  // a line that goes on past the end of the buffer
  bool eof_ = false;
  bool started_ = false;  // the start of the file has been looked at for the mark
  bool settled_ = false;  // the encoding is known
  bool utf8_ = false;
  bool marked_ = false;
  Utf8Judge judge_;
  int error_ = 0;
};

}  // namespace talvo::text
