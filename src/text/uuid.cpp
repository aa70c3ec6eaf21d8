/*
 * Makes name-based UUIDs by hashing a name space and a name with SHA-1, and spells UUIDs as text.
 * No state is kept between calls.
 */
#include "text/uuid.h"

#include <algorithm>

#include "text/hex.h"
#include "text/sha1.h"

namespace talvo::text {

Uuid uuid_v5(const Uuid& name_space, std::string_view name) {
  Sha1 hash;
  hash.add(std::string_view(reinterpret_cast<const char*>(name_space.data()), name_space.size()));
  hash.add(name);
  const Sha1::Digest digest = hash.finish();
  Uuid uuid{};
  // SHA-1 gives 20 bytes; the last 4 are dropped.
  std::copy_n(digest.begin(), uuid.size(), uuid.begin());
  uuid[6] = static_cast<std::uint8_t>((uuid[6] & 0x0F) | 0x50);  // version 5
  uuid[8] = static_cast<std::uint8_t>((uuid[8] & 0x3F) | 0x80);  // the RFC 4122 variant
  return uuid;
}

std::string uuid_text(const Uuid& uuid) {
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < uuid.size(); ++i) {
    // Hyphens go before bytes 4, 6, 8 and 10.
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += hex_digit(uuid[i] >> 4u);
    text += hex_digit(uuid[i]);
  }
  return text;
}

}  // namespace talvo::text
