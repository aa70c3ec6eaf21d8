#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace talvo::text {

// A single-byte code page (or UTF-8 itself), for turning the input's text into UTF-8 and
// UTF-8 text into the code page. Opened
// by any name that the C library's iconv knows (CP437, CP866, IBM850,
// KOI8-R, ...); the conversion is read off iconv once, byte by byte, so a
// CodePage is a small value that converts without iconv.
//
// Every byte becomes the UTF-8 form of its one character, or U+FFFD where
// the code page defines none, so n bytes in give n characters out and the
// listing's columns stay aligned. That holds below 0x80 too: a national
// variant of ISO 646 puts its letters where ASCII has brackets and braces.
// TALVO's own text (blanks, digits, letters, CR LF) must come out unchanged,
// so a code page that moves any of those is refused.
class CodePage {
 public:
  // The code page of that name; nullopt with error set (a sentence without
  // the program's name) when iconv does not know it, when it is not one byte
  // per character, or when it does not keep ASCII letters and digits.
  static std::optional<CodePage> open(const std::string& name, std::string& error);

  // A code page of which only ASCII is known: every byte from 0x80 up is U+FFFD.
  static CodePage unknown();
  // UTF-8 itself (opened as "UTF-8" or "UTF8", in any case): text stays as it
  // is, but for each byte that begins no well-formed character, which
  // becomes U+FFFD on its way to UTF-8. Characters then take one to four
  // bytes, and layout counts columns on the screen instead of bytes.
  static CodePage utf8();
  bool is_utf8() const { return utf8_; }

  std::string to_utf8(std::string_view bytes) const;
  // True when every byte below 0x80 stands for itself: ASCII text needs no
  // conversion then.
  bool keeps_ascii() const { return ascii_kept_; }
  void append_utf8(std::string& out, std::string_view bytes) const;

  // The byte that stands for code_point in this code page; nullopt where it
  // has none. Where two bytes stand for one character, the lower one.
  std::optional<char> byte_of(char32_t code_point) const;
  // UTF-8 text in this code page: each character becomes its byte, and each
  // character the code page lacks, like each byte that is no UTF-8, becomes
  // '?'. The result is never longer than utf8, so out may be utf8's own
  // first byte; returns the count of bytes written.
  std::size_t from_utf8(std::string_view utf8, char* out) const;
  std::string from_utf8(std::string_view utf8) const;
  // The characters of UTF-8 text (and bytes that are no UTF-8) that
  // from_utf8 turns into '?'; 0 for UTF-8 itself.
  std::size_t lacking(std::string_view utf8) const;
  // The name it was opened by ("CP437" for code page 437 by default).
  const std::string& name() const { return name_; }

 private:
  struct Utf8Char {
    std::array<char, 4> bytes{};
    std::uint8_t size = 0;
  };
  // Fills bytes_of_ from chars_.
  void index_characters();

  struct ByteOf {
    char32_t code_point = 0;
    std::uint8_t byte = 0;
  };
  std::array<Utf8Char, 256> chars_{};  // the character of each byte
  std::array<ByteOf, 256> bytes_of_{};  // the byte of each character, by code point; U+FFFD left out
  std::size_t characters_ = 0;          // entries of bytes_of_ in use
  bool ascii_kept_ = true;              // bytes below 0x80 stand for themselves
  bool utf8_ = false;                   // UTF-8 itself: chars_ and bytes_of_ unused
  std::string name_;
};

}  // namespace talvo::text
