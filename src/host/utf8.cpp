/*
 * Decodes the character at the front of bytes from its lead byte, then its continuation bytes;
 * empty, cut or malformed input gives a default Utf8Sequence.
 */
#include "host/utf8.h"

namespace talvo::host {

Utf8Sequence utf8_sequence(std::string_view bytes) {
  if (bytes.empty()) return {};
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  unsigned char lead = byte(0);
  if (lead < 0x80) return {1, lead};
  std::size_t length;
  char32_t code_point;
  char32_t smallest;  // below it, the same character has a shorter form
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
    // Six bits from each continuation byte: E2 82 AC goes 0x2, 0x82, 0x20AC.
    code_point = code_point << 6 | (byte(i) & 0x3F);
  }
  // E0 80 80 gets this far but gives 0, below 0x800; ED A0 80 gives the surrogate 0xD800.
  if (code_point < smallest || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) return {};
  return {length, code_point};
}

}  // namespace talvo::host
