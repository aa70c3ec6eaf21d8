#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace talvo::text {

// SHA-1 (FIPS 180-4), for name-based UUIDs only: nothing in TALVO relies on
// it for security.
class Sha1 {
 public:
  using Digest = std::array<std::uint8_t, 20>;

  void add(std::string_view bytes);
  // The digest of all that was added; the hash takes nothing more after it.
  Digest finish();

 private:
  void block(const std::uint8_t* data);

  std::array<std::uint32_t, 5> state_{0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
  std::array<std::uint8_t, 64> pending_{};
  std::size_t pending_size_ = 0;
  std::uint64_t length_ = 0;  // bytes added
};

Sha1::Digest sha1(std::string_view bytes);

}  // namespace talvo::text
