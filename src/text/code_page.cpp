/*
 * Converts text between UTF-8 and a single-byte code page. Opening a page puts the byte values
 * through iconv one by one, which either refuses the page or fills a table from byte to character;
 * a sorted index for the way back is then built from that table. Later conversions use just these
 * two and a shortcut for ASCII, while UTF-8 itself bypasses both. The index has to be built again
 * whenever the table changes.
 */
#include "text/code_page.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

#include "host/ascii_case.h"
#include "text/utf8.h"

namespace talvo::text {

namespace {

enum class ByteResult { character, undefined, not_single_byte };

// What iconv makes of one byte alone, from its initial state.
ByteResult convert_byte(iconv_t cd, unsigned char byte, std::string& utf8) {
  utf8.clear();
  // Drops any shift state that the byte before left in cd; otherwise the answer for one byte could
  // depend on another.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char in = static_cast<char>(byte);
  char* src = &in;
  std::size_t src_left = 1;
  char out[32];
  char* dst = out;
  std::size_t dst_left = sizeof out;
  if (iconv(cd, &src, &src_left, &dst, &dst_left) == static_cast<std::size_t>(-1)) {
    // EILSEQ: the code page has no character there. EINVAL: the byte only
    // begins a character, so characters take more than one byte.
    return errno == EILSEQ ? ByteResult::undefined : ByteResult::not_single_byte;
  }
  // A stateful encoding may hold the byte back until it is flushed.
  iconv(cd, nullptr, nullptr, &dst, &dst_left);
  utf8.assign(out, sizeof out - dst_left);
  // One byte, one character: nothing out (a shift byte) or more than one
  // character out means the byte is no character of its own.
  if (utf8.empty()) return ByteResult::not_single_byte;
  // Counts the bytes that are no UTF-8 continuation (10xxxxxx): E2 82 AC has one such byte, E2,
  // and so is one character.
  std::size_t characters = 0;
  for (char c : utf8) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return characters == 1 ? ByteResult::character : ByteResult::not_single_byte;
}

// The bytes of TALVO's own text, which every code page must keep.
bool is_ascii_letter_or_digit(int b) {
  return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == ' ' || b == '\r' ||
         b == '\n';
}

bool names_utf8(const std::string& name) {
  return host::equal_folded(name, "UTF-8") || host::equal_folded(name, "UTF8");
}

}  // namespace

std::optional<CodePage> CodePage::open(const std::string& name, std::string& error) {
  if (names_utf8(name)) return utf8();
  // c_str() is read up to the first NUL, so a name with one inside would open the page named by
  // its front part.
  iconv_t cd = name.empty() || name.find('\0') != std::string::npos ? iconv_t(-1) : iconv_open("UTF-8", name.c_str());
  if (cd == iconv_t(-1)) {
    error = "unknown code page '" + name + "' (iconv -l lists the known ones)";
    return std::nullopt;
  }
  CodePage page;
  std::string utf8;
  // error has to come in empty: text already in it would skip the loop and refuse the page. The
  // first bad byte ends the loop too, and cd is still closed below.
  for (int b = 0; b < 0x100 && error.empty(); ++b) {
    // An undefined byte leaves utf8 empty, so an undefined letter or digit fails the comparison
    // below as well.
    ByteResult result = convert_byte(cd, static_cast<unsigned char>(b), utf8);
    if (result == ByteResult::not_single_byte) {
      error = "code page '" + name + "' is not one byte per character";
    } else if (is_ascii_letter_or_digit(b) && utf8 != std::string(1, static_cast<char>(b))) {
      error = "code page '" + name + "' does not keep the ASCII letters and digits";
    } else {
      if (result == ByteResult::undefined) utf8 = kReplacementCharacter;
      // Tested after the replacement is put in, so an undefined byte below 0x80 turns the ASCII
      // shortcut off too.
      if (b < 0x80 && utf8 != std::string(1, static_cast<char>(b))) page.ascii_kept_ = false;
      Utf8Char& c = page.chars_[static_cast<std::size_t>(b)];
      c.size = static_cast<std::uint8_t>(utf8.size());
      utf8.copy(c.bytes.data(), c.bytes.size());
    }
  }
  iconv_close(cd);
  if (!error.empty()) return std::nullopt;
  page.index_characters();
  page.name_ = name;
  return page;
}

CodePage CodePage::unknown() {
  CodePage page;
  page.name_ = "ASCII";
  for (std::size_t b = 0; b < page.chars_.size(); ++b) {
    Utf8Char& c = page.chars_[b];
    if (b < 0x80) {
      c.bytes[0] = static_cast<char>(b);
      c.size = 1;
    } else {
      kReplacementCharacter.copy(c.bytes.data(), c.bytes.size());
      c.size = static_cast<std::uint8_t>(kReplacementCharacter.size());
    }
  }
  page.index_characters();
  return page;
}

CodePage CodePage::utf8() {
  CodePage page;
  // ascii_kept_ stays true by default, so byte_of still answers for ASCII; chars_ stays empty and
  // must not be read.
  page.utf8_ = true;
  page.name_ = "UTF-8";
  return page;
}

void CodePage::index_characters() {
  characters_ = 0;
  for (std::size_t b = 0; b < chars_.size(); ++b) {
    const Utf8Char& c = chars_[b];
    Utf8Sequence seq = utf8_sequence(std::string_view(c.bytes.data(), c.size));
    // U+FFFD marks a byte without a character: nothing to map back to it.
    if (seq.length == 0 || seq.code_point == 0xFFFD) continue;
    bytes_of_[characters_++] = {seq.code_point, static_cast<std::uint8_t>(b)};
  }
  // Stable, so that of two bytes with one character the lower comes first.
  std::stable_sort(bytes_of_.begin(), bytes_of_.begin() + static_cast<std::ptrdiff_t>(characters_),
                   [](const ByteOf& a, const ByteOf& b) { return a.code_point < b.code_point; });
}

std::optional<char> CodePage::byte_of(char32_t code_point) const {
  if (code_point < 0x80 && ascii_kept_) return static_cast<char>(code_point);
  if (utf8_) return std::nullopt;
  // Entries past characters_ hold code point 0 and would break the order that the binary search
  // needs.
  const auto end = bytes_of_.begin() + static_cast<std::ptrdiff_t>(characters_);
  const auto at = std::lower_bound(bytes_of_.begin(), end, code_point,
                                    [](const ByteOf& entry, char32_t cp) { return entry.code_point < cp; });
  if (at == end || at->code_point != code_point) return std::nullopt;
  return static_cast<char>(at->byte);
}

std::size_t CodePage::from_utf8(std::string_view utf8, char* out) const {
  if (utf8_) {
    std::copy(utf8.begin(), utf8.end(), out);
    return utf8.size();
  }
  // Each step reads at least one byte and writes exactly one, so written never passes at; this is
  // what lets out be the start of utf8. In code page 437, 61 C3 A9 becomes 61 82, and 2 is
  // returned.
  std::size_t written = 0;
  std::size_t at = 0;
  while (at < utf8.size()) {
    const unsigned char lead = static_cast<unsigned char>(utf8[at]);
    if (lead < 0x80 && ascii_kept_) {
      out[written++] = static_cast<char>(lead);
      ++at;
      continue;
    }
    Utf8Sequence seq = utf8_sequence(utf8.substr(at));
    if (seq.length == 0) {
      out[written++] = '?';
      // Skips one byte only, as the next may begin a well-formed character.
      ++at;
      continue;
    }
    out[written++] = byte_of(seq.code_point).value_or('?');
    at += seq.length;
  }
  return written;
}

std::size_t CodePage::lacking(std::string_view utf8) const {
  if (utf8_) return 0;
  std::size_t count = 0;
  // Steps through the text as from_utf8 does, so that the counts agree; a '?' in the text that the
  // page has is not counted.
  for (std::size_t at = 0; at < utf8.size();) {
    const Utf8Sequence seq = utf8_sequence(utf8.substr(at));
    at += seq.length == 0 ? 1 : seq.length;
    if (seq.length == 0 || !byte_of(seq.code_point)) ++count;
  }
  return count;
}

std::string CodePage::from_utf8(std::string_view utf8) const {
  std::string out(utf8.size(), '\0');
  out.resize(from_utf8(utf8, out.data()));
  return out;
}

void CodePage::append_utf8(std::string& out, std::string_view bytes) const {
  if (utf8_) return append_well_formed_utf8(out, bytes);
  for (char c : bytes) {
    unsigned char b = static_cast<unsigned char>(c);
    if (b < 0x80 && ascii_kept_) {
      out.push_back(c);
      continue;
    }
    const Utf8Char& u = chars_[b];
    out.append(u.bytes.data(), u.size);
  }
}

std::string CodePage::to_utf8(std::string_view bytes) const {
  std::string out;
  out.reserve(bytes.size());
  append_utf8(out, bytes);
  return out;
}

}  // namespace talvo::text
