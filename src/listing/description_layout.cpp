#include "listing/description_layout.h"

#include <algorithm>

#include "text/columns.h"

namespace talvo::listing {

namespace {

constexpr std::size_t kWrapFloor = 10;

// separators by byte: the wrapped style looks at each byte it backs over.
constexpr auto kSeparator = [] {
  struct Table {
    bool is[256] = {};
  } table;
  for (char c : separators) table.is[static_cast<unsigned char>(c)] = true;
  return table;
}();

bool is_separator(char c) { return kSeparator.is[static_cast<unsigned char>(c)]; }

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

// The bytes of the first line of d in room r: all of it when it fits; else
// up to the last separator at a position from the wrap floor + 1 to r, or
// exactly the floor's bytes when there is none.
std::size_t wrapped_cut_bytes(std::string_view d, std::size_t r) {
  if (d.size() <= r) return d.size();
  std::size_t p = r;
  while (p > kWrapFloor && !is_separator(d[p - 1])) --p;
  return p;
}

// The same styles on UTF-8 text, counted in columns on the screen: a
// character that would cross the last column goes to the next line with the
// combining marks after it, and a line always takes at least one character,
// so that a wide character in a room of one column still moves on.
std::size_t fitting_at_least_one(std::string_view d, std::size_t columns) {
  const std::size_t bytes = text::utf8_fitting(d, columns);
  return bytes > 0 ? bytes : text::first_cluster(d).bytes;
}

void write_truncated_utf8(host::Output& target, std::string_view d, int room) {
  target.line(d.substr(0, text::utf8_fitting(d, static_cast<std::size_t>(std::max(room, 0)))));
}

void write_hyphenated_utf8(host::Output& target, std::string_view d, int room, std::string_view indent) {
  const std::size_t r = static_cast<std::size_t>(room);
  while (text::utf8_columns(d) > r) {
    const std::size_t cut = fitting_at_least_one(d, r - 1);
    if (cut == d.size()) break;
    target.write(d.substr(0, cut));
    target.line("-");
    d.remove_prefix(cut);
    target.write(indent);
  }
  target.line(d);
}

// The bytes of the first line of d: the longest run of whole characters in
// room columns, ending after the last separator whose column is past the
// wrap floor; with none there, the longest run in the floor's columns.
std::size_t wrapped_cut_utf8(std::string_view d, std::size_t room) {
  // A wide character alone in a room of one column is the last line.
  if (text::utf8_columns(d) <= room) return d.size();
  const std::size_t fit = fitting_at_least_one(d, room);
  std::size_t at = 0;
  std::size_t columns = 0;
  std::size_t at_floor = 0;
  std::size_t after_separator = 0;
  while (at < fit) {
    const text::Cluster cluster = text::first_cluster(d.substr(at));
    const bool separator = is_separator(d[at]);
    at += cluster.bytes;
    columns += static_cast<std::size_t>(cluster.columns);
    if (columns <= kWrapFloor) at_floor = at;
    if (separator && columns > kWrapFloor) after_separator = at;
  }
  if (columns <= kWrapFloor) return fit;
  if (after_separator > 0) return after_separator;
  return at_floor > 0 ? at_floor : fit;
}

// Lines cut where first_line says (d.size() when the rest fits), blanks at
// the front of each remainder dropped.
void write_wrapped(host::Output& target, std::string_view d, int room, std::string_view indent,
                   std::size_t (*first_line)(std::string_view, std::size_t)) {
  const std::size_t r = static_cast<std::size_t>(room);
  do {
    while (!d.empty() && d.front() == ' ') d.remove_prefix(1);
    const std::size_t p = first_line(d, r);
    if (p < d.size()) {
      target.line(d.substr(0, p));
      d.remove_prefix(p);
      target.write(indent);
    } else {
      target.line(d);
      d = {};
    }
  } while (!d.empty());
}

}  // namespace

void lay_out_description(const Settings& state, host::Output& target, std::string_view description, bool columns) {
  const int room = state.width - state.namesize - fixed_block_width(state);
  const std::string_view indent = continuation_indent(state);
  // With no room to cut in (long names on a narrow line), the hyphenated and
  // wrapped styles would cut nothing and never end; there the description is
  // written whole, as in the long style, so no text is lost and the entry still
  // ends with one line end.
  // UTF-8 text is cut in columns on the screen, between whole characters.
  const bool utf8 = columns;
  switch (state.desc) {
    case DescriptionStyle::hyphenated:
      if (room <= 1) return write_long(target, description);
      if (utf8) return write_hyphenated_utf8(target, description, room, indent);
      return write_hyphenated(target, description, room, indent);
    case DescriptionStyle::truncated:
      if (utf8) return write_truncated_utf8(target, description, room);
      return write_truncated(target, description, room);
    case DescriptionStyle::wrapped:
      if (room <= 0) return write_long(target, description);
      return write_wrapped(target, description, room, indent, utf8 ? wrapped_cut_utf8 : wrapped_cut_bytes);
    case DescriptionStyle::long_line:
      break;
  }
  // Long, and any value beyond the styles.
  write_long(target, description);
}

}  // namespace talvo::listing
