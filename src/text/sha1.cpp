/*
 * Computes a SHA-1 digest from text that may come in pieces of any size. add gathers bytes in
 * pending_ and hands each full 64 bytes to block, which mixes them into state_; finish pads what
 * is left, runs the last block or two and reads the digest out of state_. One object serves one
 * digest, since finish leaves its padding mixed into the state.
 */
#include "text/sha1.h"

#include <algorithm>
#include <cstring>

namespace talvo::text {

namespace {

// n must lie between 1 and 31, as a shift by 32 is undefined; the calls here pass 1, 5 and 30.
std::uint32_t rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

}  // namespace

void Sha1::block(const std::uint8_t* data) {
  std::array<std::uint32_t, 80> w{};
  // The words are put together from bytes, highest first, so the result does not depend on the
  // machine's byte order.
  for (int t = 0; t < 16; ++t) {
    w[t] = static_cast<std::uint32_t>(data[4 * t]) << 24 | static_cast<std::uint32_t>(data[4 * t + 1]) << 16 |
           static_cast<std::uint32_t>(data[4 * t + 2]) << 8 | static_cast<std::uint32_t>(data[4 * t + 3]);
  }
  for (int t = 16; t < 80; ++t) w[t] = rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
  std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3], e = state_[4];
  for (int t = 0; t < 80; ++t) {
    std::uint32_t f = 0;
    std::uint32_t k = 0;
    if (t < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999u;
    } else if (t < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1u;
    } else if (t < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDCu;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6u;
    }
    std::uint32_t temp = rotl(a, 5) + f + e + k + w[t];
    e = d;
    d = c;
    c = rotl(b, 30);
    b = a;
    a = temp;
  }
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
  state_[4] += e;
}

void Sha1::add(std::string_view bytes) {
  length_ += bytes.size();
  while (!bytes.empty()) {
    std::size_t take = std::min(bytes.size(), pending_.size() - pending_size_);
    std::memcpy(pending_.data() + pending_size_, bytes.data(), take);
    pending_size_ += take;
    bytes.remove_prefix(take);
    // A full block is used up at once, so pending_size_ is below 64 between calls and finish has
    // room for its first padding byte.
    if (pending_size_ == pending_.size()) {
      block(pending_.data());
      pending_size_ = 0;
    }
  }
}

Sha1::Digest Sha1::finish() {
  const std::uint64_t bits = length_ * 8;
  // The padding: a 1 bit, zeros up to 56 bytes into a block, the length.
  pending_[pending_size_++] = 0x80;
  // The last eight bytes are kept for the length: 55 pending bytes become 56 and still fit, while
  // 56 become 57 and need another block.
  if (pending_size_ > 56) {
    std::memset(pending_.data() + pending_size_, 0, pending_.size() - pending_size_);
    block(pending_.data());
    pending_size_ = 0;
  }
  std::memset(pending_.data() + pending_size_, 0, 56 - pending_size_);
  for (int i = 0; i < 8; ++i) pending_[56 + i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
  block(pending_.data());
  Digest digest{};
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 4; ++j) digest[4 * i + j] = static_cast<std::uint8_t>(state_[i] >> (24 - 8 * j));
  }
  return digest;
}

Sha1::Digest sha1(std::string_view bytes) {
  Sha1 hash;
  hash.add(bytes);
  return hash.finish();
}

}  // namespace talvo::text
