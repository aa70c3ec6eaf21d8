#include "listing/displaydesc.h"

#include <algorithm>

namespace talvo::listing {

namespace {

constexpr int kWrapFloor = 10;

void write_long(host::Output& target, std::string_view d) { target.line(d); }

void write_truncated(host::Output& target, std::string_view d, int room) {
  target.line(d.substr(0, static_cast<std::size_t>(std::max(room, 0))));
}

void write_hyphenated(host::Output& target, std::string_view d, int room, std::string_view indent) {
  const std::size_t r = static_cast<std::size_t>(room);
  do {
    if (d.size() > r) {
      target.write(d.substr(0, r - 1));
      target.line("-");
      d.remove_prefix(r - 1);
      target.write(indent);
    } else {
      target.line(d);
      d = {};
    }
  } while (!d.empty());
}

void write_wrapped(host::Output& target, std::string_view d, int room, std::string_view indent) {
  const std::size_t r = static_cast<std::size_t>(room);
  do {
    while (!d.empty() && d.front() == ' ') d.remove_prefix(1);
    if (d.size() > r) {
      std::string_view l = d.substr(0, r);
      std::size_t p = r;
      while (p > kWrapFloor && separators.find(l[p - 1]) == std::string_view::npos) --p;
      target.line(l.substr(0, p));
      d.remove_prefix(p);
      target.write(indent);
    } else {
      target.line(d);
      d = {};
    }
  } while (!d.empty());
}

}  // namespace

std::string_view continuation_indent(const Settings& state) {
  const int indent = std::max(state.namesize + fixed_block_width(state), 0);
  return spaces.substr(0, std::min<std::size_t>(static_cast<std::size_t>(indent), spaces.size()));
}

void displaydesc(const Settings& state, host::Output& target, std::string_view description) {
  const int room = state.width - state.namesize - fixed_block_width(state);
  const std::string_view indent = continuation_indent(state);
  // With no room to cut in (long names on a narrow line), the hyphenated and
  // wrapped styles would cut nothing and never end; there the description is
  // written whole, as in the long style, so no text is lost and the entry still
  // ends with one line end.
  switch (state.desc) {
    case 1:
      if (room > 1) return write_hyphenated(target, description, room, indent);
      return write_long(target, description);
    case 2:
      return write_truncated(target, description, room);
    case 3:
      if (room > 0) return write_wrapped(target, description, room, indent);
      return write_long(target, description);
    default:
      return write_long(target, description);
  }
}

}  // namespace talvo::listing
