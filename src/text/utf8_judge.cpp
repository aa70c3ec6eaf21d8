#include "text/utf8_judge.h"

#include "text/byte_blocks.h"

namespace talvo::text {

void Utf8Judge::take(std::string_view bytes) {
  const char* at = bytes.data();
  const char* const end = at + bytes.size();
  auto high_bytes = [](ByteBlock b) { return b >= block_of(0x80); };
  while (at != end && !broken_) {
    if (needed_ == 0) {
      at = find_flagged(bytes.data(), at, end, high_bytes, 'a');
      if (at == end) return;
    }
    const auto byte = static_cast<std::uint8_t>(*at++);
    if (needed_ != 0) {
      if (byte < low_ || byte > high_) {
        broken_ = true;
        return;
      }
      low_ = 0x80;
      high_ = 0xBF;
      if (--needed_ == 0) multibyte_ = true;
      continue;
    }
    if (byte >= 0xC2 && byte <= 0xDF) {
      needed_ = 1;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      needed_ = 2;
      if (byte == 0xE0) low_ = 0xA0;
      if (byte == 0xED) high_ = 0x9F;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      needed_ = 3;
      if (byte == 0xF0) low_ = 0x90;
      if (byte == 0xF4) high_ = 0x8F;
    } else {
      broken_ = true;
    }
  }
}

bool reads_as_utf8(std::string_view text) {
  Utf8Judge judge;
  judge.take(text);
  judge.end();
  return !judge.broken() && judge.multibyte();
}

}  // namespace talvo::text
