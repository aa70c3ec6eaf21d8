#pragma once
#include <cstdint>
#include <string>

#include "driver/run_state.h"

namespace talvo::listing {

// The last two decimal digits of a date field, with a leading zero.
std::string nicedate(std::int64_t value);

// Hands the grand total to the writers and marks it written. It gives one
// every time it is called; the callers decide when.
void sumitup(driver::RunState& state);

}  // namespace talvo::listing
