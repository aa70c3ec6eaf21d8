#pragma once
#include <bit>
#include <cstdint>
#include <cstring>

// Looking at text sixteen bytes at a time, for the escapers of the page and
// the feed: most of any text needs no escape, and a block that holds no byte
// of interest is passed over in a few instructions instead of sixteen
// look-ups. Written with the compiler's vector types, so that g++ and clang
// make SIMD code of it on any target that has such registers.
namespace talvo::text {

using ByteBlock = unsigned char __attribute__((vector_size(16)));
// What comparing two ByteBlocks gives: -1 (every bit set) in each byte where
// the comparison holds, 0 elsewhere.
using BlockMask = signed char __attribute__((vector_size(16)));

inline constexpr std::size_t kBlockSize = sizeof(ByteBlock);

// The kBlockSize bytes at at.
inline ByteBlock load_block(const char* at) {
  ByteBlock block;
  std::memcpy(&block, at, sizeof block);
  return block;
}

// A block of sixteen bytes c.
inline ByteBlock block_of(unsigned char c) { return ByteBlock{} + c; }

// The position of the first byte of interest that flagged marks (as the
// comparisons of ByteBlocks mark them), kBlockSize for none.
inline std::size_t first_flagged(BlockMask flagged) {
  std::uint64_t halves[2];
  std::memcpy(halves, &flagged, sizeof halves);
  for (std::size_t half = 0; half < 2; ++half) {
    if (halves[half] == 0) continue;
    int bits = std::endian::native == std::endian::little ? std::countr_zero(halves[half])
                                                            : std::countl_zero(halves[half]);
    return half * 8 + static_cast<std::size_t>(bits) / 8;
  }
  return kBlockSize;
}

}  // namespace talvo::text
