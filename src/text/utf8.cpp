/*
 * Checks and decodes UTF-8 one character at a time. utf8_sequence decides what is well formed, and
 * append_well_formed_utf8 relies on it at each byte beyond ASCII; unfinished_character looks only
 * at the end of a text and judges by lead bytes alone.
 */
#include "text/utf8.h"

namespace talvo::text {

Utf8Sequence utf8_sequence(std::string_view bytes) {
  if (bytes.empty()) return {};
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  unsigned char lead = byte(0);
  if (lead < 0x80) return {1, lead};
  std::size_t length;
  char32_t code_point;
  char32_t smallest;  // below it, the same character has a shorter form
  // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code_point = lead & 0x1F, smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code_point = lead & 0x0F, smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code_point = lead & 0x07, smallest = 0x10000;
  } else {
    return {};
  }
  if (bytes.size() < length) return {};
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {};
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    code_point = code_point << 6 | (byte(i) & 0x3F);
  }
  if (code_point < smallest || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) return {};
  return {length, code_point};
}

void append_well_formed_utf8(std::string& out, std::string_view bytes) {
  while (!bytes.empty()) {
    // Runs of ASCII go in whole.
    std::size_t ascii = 0;
    while (ascii < bytes.size() && static_cast<unsigned char>(bytes[ascii]) < 0x80) ++ascii;
    out.append(bytes.substr(0, ascii));
    bytes.remove_prefix(ascii);
    if (bytes.empty()) return;
    const Utf8Sequence seq = utf8_sequence(bytes);
    if (seq.length == 0) {
      out.append(kReplacementCharacter);
      // Just one byte is passed over, so the next gets its own try: E2 82 41 gives two replacement
      // characters and then "A".
      bytes.remove_prefix(1);
    } else {
      out.append(bytes.substr(0, seq.length));
      bytes.remove_prefix(seq.length);
    }
  }
}

std::size_t unfinished_character(std::string_view text) {
  for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const unsigned char b = static_cast<unsigned char>(text[text.size() - back]);
    if ((b & 0xC0) == 0x80) continue;  // a continuation: its lead byte stands further back
    const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    // A text ending in E2 82 finds the lead two bytes back; it promises three bytes, so the result
    // is 2.
    return length > back ? back : 0;
  }
  return 0;
}

}  // namespace talvo::text
