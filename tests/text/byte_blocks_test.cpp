#include "text/byte_blocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvo::text {
namespace {

// The first flagged byte is found wherever it is in the block, in either
// half, whatever follows it; a block with none flagged gives kBlockSize.
TEST(ByteBlocks, FirstFlaggedByteInEitherHalf) {
  for (std::size_t first = 0; first <= kBlockSize; ++first) {
    std::string bytes(kBlockSize, 'a');
    if (first < kBlockSize) bytes[first] = '<';
    // Flagged bytes after the first one change nothing.
    for (std::size_t later = first + 3; later < kBlockSize; later += 5) bytes[later] = '<';
    ByteBlock block = load_block(bytes.data());
    EXPECT_EQ(first_flagged(block == block_of('<')), first) << bytes;
  }
}

// Comparisons as unsigned bytes: 0x80 and above are above 0x7E.
TEST(ByteBlocks, BytesCompareAsUnsigned) {
  std::string bytes(kBlockSize, ' ');
  bytes[9] = '\xC3';
  ByteBlock block = load_block(bytes.data());
  EXPECT_EQ(first_flagged(block > block_of(0x7E)), 9u);
  EXPECT_EQ(first_flagged(block < block_of(0x20)), kBlockSize);
}

// Every start in text of every length around the block's size: whole
// blocks, a tail looked at in the block that ends the text (with flagged
// bytes before the start in it, passed over), and text shorter than a block.
// The text is a block of memory of its own size, so that a read outside it
// shows under the sanitizers.
TEST(ByteBlocks, FindsTheFirstFlaggedByteFromAnyStart) {
  auto angles = [](ByteBlock b) { return b == block_of('<'); };
  for (std::size_t size = 0; size <= 3 * kBlockSize; ++size) {
    for (std::size_t mark = 0; mark <= size; ++mark) {
      for (std::size_t at = 0; at <= size; ++at) {
        // One flagged byte at mark (none when mark is the size), and one just
        // before the start.
        std::vector<char> text(size, 'a');
        if (mark < size) text[mark] = '<';
        if (at > 0) text[at - 1] = '<';
        const std::size_t expected = mark >= at ? mark : size;
        const char* found = find_flagged(text.data(), text.data() + at, text.data() + size, angles, 'a');
        ASSERT_EQ(static_cast<std::size_t>(found - text.data()), expected)
            << "size " << size << ", mark " << mark << ", from " << at;
      }
    }
  }
}

}  // namespace
}  // namespace talvo::text
