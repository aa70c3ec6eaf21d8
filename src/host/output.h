#pragma once
#include <string_view>

namespace talvo::host {

// A text file being written: the listing or the exception report.
class Output {
 public:
  virtual ~Output() = default;
  virtual void write(std::string_view bytes) = 0;
  // One line: the text and CR LF.
  void line(std::string_view text) {
    write(text);
    write("\r\n");
  }
  // Writes out what is buffered and ends the file. False when any write into
  // it failed (the failure has been told on the console already).
  virtual bool close() = 0;
};

}  // namespace talvo::host
