#include "text/utf8_judge.h"

#include <bit>

#include "text/byte_blocks.h"

namespace talvo::text {

namespace {

// The first byte above 0x7F in [at, end) (begin: where the text starts), or
// end. Most text of most files has none: runs of 256 bytes are OR-ed
// together and only looked into when the top bit of a byte is set.
const char* first_high_byte(const char* begin, const char* at, const char* end) {
  constexpr std::size_t kRun = 16 * kBlockSize;
  while (static_cast<std::size_t>(end - at) >= kRun) {
    ByteBlock any{};
    for (std::size_t i = 0; i < kRun; i += kBlockSize) any |= load_block(at + i);
    // A byte above 0x7F is one whose top bit is set: taken as a mask as it is.
    if (first_flagged(std::bit_cast<BlockMask>(any)) != kBlockSize) break;
    at += kRun;
  }
  return find_flagged(begin, at, end, [](ByteBlock b) { return b >= block_of(0x80); }, 'a');
}

}  // namespace

void Utf8Judge::take(std::string_view bytes) {
  const char* at = bytes.data();
  const char* const end = at + bytes.size();
  while (at != end && !broken_) {
    if (needed_ == 0) {
      at = first_high_byte(bytes.data(), at, end);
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
