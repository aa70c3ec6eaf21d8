// The description layout at any width, name size and style: it always ends
// the entry with one line end, loses no character of the description but in
// the truncated style, and cuts no line past the room it has: in bytes, or
// in screen columns and between whole characters for UTF-8 text.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "text/utf8.h"
#include "listing/description_layout.h"
#include "text/columns.h"
#include "support/string_output.h"
#include "support/utf8_check.h"

namespace {

using talvo::listing::DescriptionStyle;

void check(bool ok) {
  if (!ok) std::abort();
}

std::int16_t take16(const std::uint8_t*& bytes, std::size_t& size) {
  std::uint16_t v = 0;
  if (size >= 2) {
    v = static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
    bytes += 2;
    size -= 2;
  }
  return static_cast<std::int16_t>(v);
}

std::string without(std::string_view s, std::string_view drop) {
  std::string out;
  for (char c : s) {
    if (drop.find(c) == std::string_view::npos) out.push_back(c);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  talvo::listing::Settings state;
  state.width = take16(bytes, size);
  state.namesize = take16(bytes, size);
  const std::int16_t style = take16(bytes, size);
  state.desc = static_cast<DescriptionStyle>(style & 0x7);  // 4 to 7: no style, written long
  state.utf8_text = (style & 0x8) != 0;
  // CR and LF would blur the line ends this checks; the layout treats them
  // like any other byte, so nothing is lost by leaving them out.
  std::string description(reinterpret_cast<const char*>(bytes), size);
  for (char& c : description) {
    if (c == '\r' || c == '\n') c = '|';
  }

  talvo::testing::StringOutput out;
  talvo::listing::lay_out_description(state, out, description, state.utf8_text);
  const std::string& text = out.text;
  check(text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0);

  const int room = state.width - state.namesize - 20;
  const bool cut = (state.desc == DescriptionStyle::hyphenated && room > 1) ||
                   (state.desc == DescriptionStyle::wrapped && room > 0);
  if (cut) {
    const std::size_t indent = std::min(std::max(state.namesize + 20, 0), 80);
    std::size_t start = 0;
    const bool whole_utf8 = talvo::testing::is_well_formed_utf8(description);
    for (bool first = true; start < text.size(); first = false) {
      std::size_t end = text.find("\r\n", start);
      std::string_view line(text.data() + start + (first ? 0 : indent), end - start - (first ? 0 : indent));
      if (!state.utf8_text) {
        check(line.size() <= static_cast<std::size_t>(room));
      } else {
        // Lines are cut between characters only, and within the room, but
        // where one wide character alone is wider than the room.
        if (whole_utf8) check(talvo::testing::is_well_formed_utf8(line));
        if (room >= 3) check(talvo::text::utf8_columns(line) <= static_cast<std::size_t>(room));
      }
      start = end + 2;
    }
  }

  const std::string kept = without(description, " ");
  const std::string shown = without(text, " \r\n");
  switch (state.desc) {
    case DescriptionStyle::hyphenated:
      check(without(shown, "-") == without(kept, "-"));
      break;
    case DescriptionStyle::truncated:
      check(description.compare(0, text.size() - 2, text, 0, text.size() - 2) == 0);
      if (state.utf8_text) check(talvo::text::utf8_columns(text) <= static_cast<std::size_t>(std::max(room, 0)) + 2);
      break;
    default:
      check(shown == kept);
  }
  return 0;
}
