#pragma once
#include <string>
#include <string_view>

#include "text/utf8_output.h"

namespace talvo::testing {

// Code page 437 text in UTF-8, as a writer's conversion of the input's text.
inline std::string cp437_to_utf8(std::string_view bytes) { return text::cp437().to_utf8(bytes); }

}  // namespace talvo::testing
