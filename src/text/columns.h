#pragma once
#include <cstddef>
#include <string_view>

// Screen columns of UTF-8 text, for laying out a listing written in UTF-8.
// Widths come from a table built into TALVO, so a listing does not depend on
// the host's locale. A byte that begins no well-formed character stands for
// U+FFFD, one column wide, one byte long.
namespace talvo::text {

// The Unicode version that the width table was made from.
std::string_view width_table_version();

// Columns that one character takes: 0 for combining marks and other
// zero-width characters, 2 for East Asian wide and fullwidth ones, 1 for the
// rest.
int char_width(char32_t code_point);

// A character and the zero-width characters after it, which stay with it
// wherever a line is cut.
struct Cluster {
  std::size_t bytes = 0;
  int columns = 0;
};
// The cluster at the start of utf8 (zero bytes when utf8 is empty).
Cluster first_cluster(std::string_view utf8);

// Columns of the whole text.
std::size_t utf8_columns(std::string_view utf8);

// Bytes of the longest run of whole clusters at the start of utf8 that takes
// at most columns columns; a cluster that would cross that column is left
// out.
std::size_t utf8_fitting(std::string_view utf8, std::size_t columns);

// Bytes of the first count characters of utf8 (all of it when it has fewer).
std::size_t utf8_characters(std::string_view utf8, std::size_t count);

// True when utf8 begins with a well-formed character of two bytes or more.
bool starts_multibyte_character(std::string_view utf8);

}  // namespace talvo::text
