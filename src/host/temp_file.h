#pragma once

namespace talvo::host {

// A new, empty file for reading and writing under TMPDIR (default /tmp) that
// has no name: nothing is left behind however the run ends. -1 when none can
// be made.
int unnamed_temp_file();

}  // namespace talvo::host
