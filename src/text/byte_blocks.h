#pragma once
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
#if defined(__SSE2__)
  // One bit a byte in one instruction where the target has it.
  __m128i bytes;
  std::memcpy(&bytes, &flagged, sizeof bytes);
  auto bits = static_cast<unsigned>(_mm_movemask_epi8(bytes));
  return bits == 0 ? kBlockSize : static_cast<std::size_t>(std::countr_zero(bits));
#else
  std::uint64_t halves[2];
  std::memcpy(halves, &flagged, sizeof halves);
  for (std::size_t half = 0; half < 2; ++half) {
    if (halves[half] == 0) continue;
    int bits = std::endian::native == std::endian::little ? std::countr_zero(halves[half])
                                                            : std::countl_zero(halves[half]);
    return half * 8 + static_cast<std::size_t>(bits) / 8;
  }
  return kBlockSize;
#endif
}

// The first byte of [at, end) that flags marks, or end. flags takes a
// ByteBlock and gives the BlockMask of its bytes of interest. Whole blocks
// are looked at from at on; the bytes after the last of them in the block
// that ends at end, when the text from begin (at or before at) is a block
// long, its bytes before at passed over; in shorter text, in a copy filled
// up with fill, a byte that flags does not mark.
template <class Flags>
const char* find_flagged(const char* begin, const char* at, const char* end, Flags flags, unsigned char fill) {
  while (static_cast<std::size_t>(end - at) >= kBlockSize) {
    std::size_t first = first_flagged(flags(load_block(at)));
    if (first < kBlockSize) return at + first;
    at += kBlockSize;
  }
  if (at == end) return end;
  if (static_cast<std::size_t>(end - begin) >= kBlockSize) {
    static constexpr ByteBlock kPositions = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const char* last = end - kBlockSize;
    BlockMask flagged = flags(load_block(last)) & (kPositions >= block_of(static_cast<unsigned char>(at - last)));
    return last + first_flagged(flagged);
  }
  const auto size = static_cast<std::size_t>(end - at);
  ByteBlock copy = block_of(fill);
  std::memcpy(&copy, at, size);
  std::size_t first = first_flagged(flags(copy));
  return first < size ? at + first : end;
}

}  // namespace talvo::text
