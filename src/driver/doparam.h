#pragma once
#include <string_view>

#include "driver/run_state.h"

namespace talvo::driver {

// Carries out one parameter line (the configuration line without its leading
// blanks, beginning with the slash). The letter after the slash, upper-cased,
// is the keyword; the rest of its word is ignored.
void doparam(RunState& state, std::string_view line);

}  // namespace talvo::driver
