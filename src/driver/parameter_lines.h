#pragma once
#include <cstdint>
#include <string_view>

#include "driver/keywords.h"

namespace talvo::driver {

// The numbers that a parameter takes, and what a number outside them gives.
struct ParameterRange {
  std::int16_t least;
  std::int16_t most;
  std::int16_t otherwise;
  bool holds(std::int64_t value) const { return value >= least && value <= most; }
};
inline constexpr ParameterRange kNameSizes{5, 65, 12};  // /F UNIX's name size
inline constexpr ParameterRange kWidths{64, 254, 80};   // /W's width

// Carries out one parameter line (the configuration line without its leading
// blanks, beginning with the slash). The letter after the slash, upper-cased,
// is the keyword; the rest of its word is ignored.
void apply_parameter_line(Run& run, std::string_view line);

// The area-file keyword: lists, one at a time as the scan comes to them,
// the areas of the area file that the parameter text names that have a title
// and pass its key, name and privilege tests.
void list_area_file(Run& run, std::string_view ptext);

// --report in a configuration without an /E line: the report is made as an
// /E line just above the listing-file line would make it.
void command_line_report(const OutputGrant& run);

// Hands the grand total to the outputs and marks it given. It gives one every
// time it is called; the callers decide when.
void write_grand_total(Catalogue& catalogue, listing::Outputs& writers);

}  // namespace talvo::driver
