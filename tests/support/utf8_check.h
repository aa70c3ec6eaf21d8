#pragma once
#include <string_view>

#include "text/utf8.h"

namespace talvo::testing {

// True when every byte of text belongs to a well-formed UTF-8 character.
inline bool is_well_formed_utf8(std::string_view text) {
  while (!text.empty()) {
    const std::size_t length = text::utf8_sequence(text).length;
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

}  // namespace talvo::testing
