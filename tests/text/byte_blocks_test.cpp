#include "text/byte_blocks.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace talvo::text
