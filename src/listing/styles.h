#pragma once
#include <cstdint>

namespace talvo::listing {

// How file names are shown (/F).
enum class NameStyle : std::int16_t {
  dos,         // DOS names, 8 + 3, as the list writes them
  as_written,  // long names as written, in a column of the name size
};

// How a description longer than its room on the line is laid out (/D).
enum class DescriptionStyle : std::int16_t {
  long_line,   // written whole on one line
  hyphenated,  // cut into lines of the room, a hyphen where a word is cut
  truncated,   // cut at the room
  wrapped,     // cut into lines of the room between words
};

}  // namespace talvo::listing
