#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace talvo::text {

using Uuid = std::array<std::uint8_t, 16>;

// RFC 4122's name space for names that are URLs,
// 6ba7b811-9dad-11d1-80b4-00c04fd430c8.
inline constexpr Uuid kUrlNamespace = {0x6b, 0xa7, 0xb8, 0x11, 0x9d, 0xad, 0x11, 0xd1,
                                       0x80, 0xb4, 0x00, 0xc0, 0x4f, 0xd4, 0x30, 0xc8};

// The name-based UUID, version 5 (SHA-1), of name in name_space (RFC 4122,
// section 4.3): the same name always gives the same UUID.
Uuid uuid_v5(const Uuid& name_space, std::string_view name);

// The UUID as 36 lower-case characters, 8-4-4-4-12 hexadecimal digits.
std::string uuid_text(const Uuid& uuid);

}  // namespace talvo::text
