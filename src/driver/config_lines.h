#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "text/line_reader.h"

namespace talvo::driver {

// A configuration line without the blanks and tabs that indent it: an
// editor's tab before a line is no part of a file name.
std::string_view unindented(std::string_view line);

// The configuration file's lines, some of them looked at before their turn
// (to open later areas ahead). Each line is taken once, in order.
class ConfigLines {
 public:
  explicit ConfigLines(text::LineReader& reader) : reader_(reader) {}

  // Takes the next line, unindented; false at the end.
  bool next();
  // The line taken last, and its number (from 1).
  const std::string& text() const { return line_; }
  std::uint64_t number() const { return number_; }
  // The configuration file is read as UTF-8 (see text::LineReader).
  bool utf8() const { return reader_.utf8(); }

  // The line i places after the current one (0: the next), as it is read;
  // false when the file ends before it.
  bool peek(std::size_t i, const std::string*& line);

 private:
  text::LineReader& reader_;
  std::deque<std::string> peeked_;  // read, not yet taken, in order
  std::string line_;
  std::uint64_t number_ = 0;
};

}  // namespace talvo::driver
