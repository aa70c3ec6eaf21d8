#pragma once
#include <string>

namespace talvo::host {

// Where temporary files go: TMPDIR, or /tmp when it is unset or empty.
std::string temp_directory();

// A new, empty file for reading and writing under TMPDIR (default /tmp) that
// has no name: nothing is left behind however the run ends. -1 when none can
// be made.
int unnamed_temp_file();

}  // namespace talvo::host
