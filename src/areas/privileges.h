#pragma once
#include <array>
#include <cstdint>
#include <string_view>

// The BBS's privilege levels and their names, as an operator writes them on
// the area-file parameter line.
namespace talvo::areas {

inline constexpr int lowest_privilege = -2;
inline constexpr int highest_privilege = 11;

// The name of each level from lowest_privilege to highest_privilege; levels -1 and 9 have
// none. No two names begin with the same letter.
inline constexpr std::array<std::string_view, highest_privilege - lowest_privilege + 1> privilege_names = {
    "TWIT",    "",      "DISGRACE", "LIMITED",   "NORMAL", "WORTHY", "PRIVIL",
    "FAVORED", "EXTRA", "CLERK",    "ASSTSYSOP", "",       "SYSOP",  "HIDDEN"};

// The highest level whose name begins with name, in any case (the empty name
// begins "HIDDEN", so it gives 11). A name that begins no level's name gives
// -2 (TWIT). The level comes back as 16 bits: -2 is 65534.
std::uint16_t privilege_level(std::string_view name);

}  // namespace talvo::areas
