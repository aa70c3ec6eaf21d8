#include <gtest/gtest.h>

#include <string>

#include "text/sha1.h"
#include "text/uuid.h"

namespace talvo::text {
namespace {

std::string hex(const Sha1::Digest& digest) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (std::uint8_t byte : digest) {
    text += kHex[byte >> 4];
    text += kHex[byte & 0xF];
  }
  return text;
}

// FIPS 180 examples, and lengths about the padding's edge: 55 bytes leave
// room for the length in the last block, 56 do not, 64 fill a block whole.
TEST(Sha1Test, KnownDigests) {
  struct Case {
    std::string input;
    const char* digest;
  };
  const Case cases[] = {
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string(55, 'a'), "c1c8bbdc22796e28c0e15163d20899b65621d65a"},
      {std::string(56, 'a'), "c2db330f6083854c99d4b5bfb6e8f29f201be699"},
      {std::string(64, 'a'), "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  for (const Case& c : cases) EXPECT_EQ(hex(sha1(c.input)), c.digest) << c.input.size() << " bytes";
}

// Text added in pieces hashes as the whole does, pieces crossing blocks.
TEST(Sha1Test, PiecesHashAsTheWhole) {
  const std::string text(200, 'x');
  Sha1 hash;
  hash.add(text.substr(0, 3));
  hash.add(text.substr(3, 70));
  hash.add("");
  hash.add(text.substr(73));
  EXPECT_EQ(hex(hash.finish()), hex(sha1(text)));
}

// Python's uuid.uuid5(uuid.NAMESPACE_URL, name), worked out once.
TEST(UuidTest, Version5OfUrlNames) {
  EXPECT_EQ(uuid_text(uuid_v5(kUrlNamespace, "http://www.example.com/")), "fcde3c85-2270-590f-9e7c-ee003d65e0e2");
  EXPECT_EQ(uuid_text(uuid_v5(kUrlNamespace, "")), "1b4db7eb-4057-5ddf-91e0-36dec72071f5");
}

// RFC 4122's DNS name space and Python's uuid.uuid5(uuid.NAMESPACE_DNS,
// "python.org"): another name space gives another UUID.
TEST(UuidTest, Version5OfAnotherNameSpace) {
  const Uuid dns = {0x6b, 0xa7, 0xb8, 0x10, 0x9d, 0xad, 0x11, 0xd1, 0x80, 0xb4, 0x00, 0xc0, 0x4f, 0xd4, 0x30, 0xc8};
  EXPECT_EQ(uuid_text(uuid_v5(dns, "python.org")), "886313e1-3b8a-5372-9b90-0c9aee199e5d");
}

}  // namespace
}  // namespace talvo::text
