#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace talvo::listing {

// How the page and the feed turn the input's text (its code page) into
// UTF-8. Where ASCII stands for itself in that code page, as it does in all
// but the national variants of ISO 646, ASCII text (most of any list) is
// taken as it is, without a conversion each.
struct TextConversion {
  std::function<std::string(std::string_view)> to_utf8;
  bool ascii_kept = true;
};

}  // namespace talvo::listing
