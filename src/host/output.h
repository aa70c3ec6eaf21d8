#pragma once
#include <cstddef>
#include <cstring>
#include <string_view>

namespace talvo::host {

// The buffer that a file being written keeps: a piece at least this large
// goes to the file without another copy, so writers that gather their text
// hand it over in pieces of this size.
inline constexpr std::size_t kOutputBuffer = 256 * 1024;

// A text file being written: the listing or the exception report.
//
// The listing is written in many small pieces, several for every entry, so
// the common case is inline: an output that keeps a buffer opens a window
// on its free part, and a piece that fits there is copied and nothing more.
// Everything else, and every piece for an output without a window, goes to
// write_out.
class Output {
 public:
  virtual ~Output() = default;
  void write(std::string_view bytes) {
    if (bytes.size() <= static_cast<std::size_t>(window_end_ - window_next_)) {
      // An empty piece may carry no data pointer, which memcpy must not get.
      if (!bytes.empty()) std::memcpy(window_next_, bytes.data(), bytes.size());
      window_next_ += bytes.size();
      return;
    }
    write_out(bytes);
  }
  // One line: the text and CR LF.
  void line(std::string_view text) {
    write(text);
    write("\r\n");
  }
  // The bytes written from now on are UTF-8 (true) or in the code page the
  // output was made for (false). Only an output that converts into UTF-8
  // tells them apart.
  virtual void take_utf8(bool) {}
  // Writes out what is buffered and ends the file. False when any write into
  // it failed (the failure has been told on the console already).
  virtual bool close() = 0;

 protected:
  // A piece that the window cannot take (all of them while there is none).
  virtual void write_out(std::string_view bytes) = 0;
  // The free part of the output's buffer: [next, end). Writes fill it from
  // next on; window_next() tells how far they got.
  void set_window(char* next, char* end) {
    window_next_ = next;
    window_end_ = end;
  }
  char* window_next() const { return window_next_; }

 private:
  char* window_next_ = nullptr;
  char* window_end_ = nullptr;
};

}  // namespace talvo::host
