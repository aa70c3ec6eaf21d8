#pragma once
#include <optional>
#include <string>

#include "driver/run_state.h"

namespace talvo::driver {

// Exit codes of a run.
inline constexpr int kExitOk = 0;
inline constexpr int kExitStartFailure = 1;  // usage, no configuration, no listing, an output refused
inline constexpr int kExitWriteFailure = 2;  // a write failed, or an output was refused or not put in place
inline constexpr int kExitStrictFailure = 3;  // --strict, and the run reported a failure

// Writes the usage text to console.
void write_usage(host::Console& console);

// The whole run for the configuration file config (none: the usage text).
// Returns the exit code.
int run(RunState& state, const std::optional<std::string>& config);

}  // namespace talvo::driver
