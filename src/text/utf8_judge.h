#pragma once
#include <cstdint>
#include <string_view>

namespace talvo::text {

// Follows a file's bytes, piece by piece, to tell whether they are
// well-formed UTF-8 and hold a character beyond ASCII: a list without a
// byte-order mark is UTF-8 only then. A character may be cut between two
// pieces. ASCII, most of any list, is passed over a block at a time.
class Utf8Judge {
 public:
  void take(std::string_view bytes);
  // The bytes end here: a character cut short there is no character.
  void end() {
    if (needed_ != 0) broken_ = true;
  }
  // A byte so far begins or continues no well-formed character.
  bool broken() const { return broken_; }
  // A well-formed character of two or more bytes has been seen.
  bool multibyte() const { return multibyte_; }
  // A byte above 0x7F has been seen, well-formed or not.
  bool high() const { return multibyte_ || broken_ || needed_ != 0; }

 private:
  std::uint8_t needed_ = 0;  // continuation bytes still to come for the character at hand
  // Bounds of the next continuation byte, narrower after some lead bytes
  // (to rule out overlong forms, surrogates and code points past U+10FFFF).
  std::uint8_t low_ = 0x80;
  std::uint8_t high_ = 0xBF;
  bool broken_ = false;
  bool multibyte_ = false;
};

// Text that, judged as a file is, reads as UTF-8: well-formed, with a
// character beyond ASCII.
bool reads_as_utf8(std::string_view text);

}  // namespace talvo::text
