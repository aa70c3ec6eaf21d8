#pragma once

namespace talvo::host {

// Makes sure descriptors 0, 1 and 2 are open. A closed one gets /dev/null,
// opened for reading only: so no file the run opens later takes its number
// (and receives, say, the console), and a write to a closed standard output
// still fails and is told as a failed write.
// SIGPIPE is ignored, so that a pipe whose reader has gone is one more failed
// write (told, exit code 2) rather than the end of the run; a console nobody
// reads any more does not stop the run either. SIGXFSZ is ignored for the
// same reason: a file that grows past the size limit (ulimit -f) is a failed
// write, told, and the old file stays.
void guard_standard_streams();

}  // namespace talvo::host
