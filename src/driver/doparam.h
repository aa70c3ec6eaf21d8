#pragma once
#include <string_view>

#include "driver/run_state.h"

namespace talvo::driver {

// Carries out one parameter line (the configuration line without its leading
// blanks, beginning with the slash). The letter after the slash, upper-cased,
// is the keyword; the rest of its word is ignored.
void doparam(RunState& state, std::string_view line);

// True for a parameter line after which the files of later areas may be
// looked up ahead of their turn: one that neither creates an output (/E),
// lists areas of its own (/B) nor changes the names looked up (/F).
bool lookups_may_pass(std::string_view line);

}  // namespace talvo::driver
