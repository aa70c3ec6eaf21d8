#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "text/ascii.h"
#include "text/utf8.h"

namespace talvo::listing {

// How the page and the feed turn the input's text (its code page) into
// UTF-8. Where ASCII stands for itself in that code page, as it does in all
// but the national variants of ISO 646, ASCII text (most of any list) is
// taken as it is, without a conversion each.
struct TextConversion {
  std::function<std::string(std::string_view)> to_utf8;
  bool ascii_kept = true;

  // Text of an input file in UTF-8: from the code page through to_utf8;
  // text read as UTF-8 as it is, but for each byte that begins no
  // well-formed character (U+FFFD).
  std::string convert(std::string_view text, bool utf8) const {
    if (!utf8) return to_utf8(text);
    std::string out;
    text::append_well_formed_utf8(out, text);
    return out;
  }
  // ASCII text of that encoding stands for itself.
  bool keeps_ascii(bool utf8) const { return utf8 || ascii_kept; }

  // Text of an input file in UTF-8: the text itself where as_is finds it
  // plain ASCII of an encoding that keeps ASCII, else converted into room.
  template <bool (*as_is)(std::string_view) = text::is_ascii>
  std::string_view in_utf8(std::string_view text, bool utf8, std::string& room) const {
    if (keeps_ascii(utf8) && as_is(text)) return text;
    room = convert(text, utf8);
    return room;
  }
};

}  // namespace talvo::listing
