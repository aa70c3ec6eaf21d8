#pragma once
#include <cstdint>
#include <string>

namespace talvo::text {

// The last two decimal digits of a date field, with a leading zero.
std::string nicedate(std::int64_t value);

}  // namespace talvo::text
