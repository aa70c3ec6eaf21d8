/*
 * Measures UTF-8 text in screen columns and finds where it may be cut. The walks share one
 * decoder, which gives a length of at least one byte even for malformed input, so they always move
 * on. Widths come from a binary search in a table of ranges.
 */
#include "text/columns.h"

#include <algorithm>
#include <cstdint>

#include "text/utf8.h"

namespace talvo::text {

namespace {

struct WidthRange {
  char32_t first;
  char32_t last;
  std::uint8_t columns;
};

#include "text/char_width_table.inc"

// One character: its bytes and code point, a byte that is no UTF-8 counting
// as U+FFFD.
text::Utf8Sequence character_at(std::string_view utf8) {
  const unsigned char lead = static_cast<unsigned char>(utf8.front());
  if (lead < 0x80) return {1, lead};
  text::Utf8Sequence seq = text::utf8_sequence(utf8);
  if (seq.length == 0) return {1, 0xFFFD};
  return seq;
}

}  // namespace

std::string_view width_table_version() { return kUnicodeVersion; }

int char_width(char32_t code_point) {
  // Nothing before the combining diacritics is other than one column wide.
  if (code_point < 0x300) return 1;
  // Finds the first range that starts after code_point; the one before it is the sole candidate,
  // which needs the table in ascending order. A code point in a gap between ranges is one column
  // wide.
  const auto end = std::end(kWidthRanges);
  const auto at = std::upper_bound(std::begin(kWidthRanges), end, code_point,
                                   [](char32_t cp, const WidthRange& range) { return cp < range.first; });
  if (at == std::begin(kWidthRanges)) return 1;
  const WidthRange& range = *(at - 1);
  return code_point <= range.last ? range.columns : 1;
}

Cluster first_cluster(std::string_view utf8) {
  if (utf8.empty()) return {};
  text::Utf8Sequence seq = character_at(utf8);
  // The first character is taken whatever its width, so text that starts with a combining mark
  // gives a cluster of 0 columns but not of 0 bytes.
  Cluster cluster{seq.length, char_width(seq.code_point)};
  while (cluster.bytes < utf8.size()) {
    seq = character_at(utf8.substr(cluster.bytes));
    if (char_width(seq.code_point) != 0) break;
    cluster.bytes += seq.length;
  }
  return cluster;
}

std::size_t utf8_columns(std::string_view utf8) {
  std::size_t columns = 0;
  while (!utf8.empty()) {
    const unsigned char lead = static_cast<unsigned char>(utf8.front());
    if (lead < 0x80) {
      ++columns;
      utf8.remove_prefix(1);
      continue;
    }
    text::Utf8Sequence seq = character_at(utf8);
    columns += static_cast<std::size_t>(char_width(seq.code_point));
    utf8.remove_prefix(seq.length);
  }
  return columns;
}

std::size_t utf8_fitting(std::string_view utf8, std::size_t columns) {
  std::size_t bytes = 0;
  std::size_t used = 0;
  while (bytes < utf8.size()) {
    const Cluster cluster = first_cluster(utf8.substr(bytes));
    used += static_cast<std::size_t>(cluster.columns);
    // With 3 columns and two characters of width 2, used goes to 2 and then 4, so only the bytes
    // of the first are returned.
    if (used > columns) break;
    bytes += cluster.bytes;
  }
  return bytes;
}

std::size_t utf8_characters(std::string_view utf8, std::size_t count) {
  std::size_t bytes = 0;
  for (; count > 0 && bytes < utf8.size(); --count) bytes += character_at(utf8.substr(bytes)).length;
  return bytes;
}

bool starts_multibyte_character(std::string_view utf8) { return text::utf8_sequence(utf8).length > 1; }

}  // namespace talvo::text
