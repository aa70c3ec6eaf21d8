#pragma once
#include <string>

namespace talvo::host {

// Where temporary files go: TMPDIR, or /tmp when it is unset or empty.
std::string temp_directory();

// A temporary file that has no name, or why none could be made.
struct TempFile {
  int fd = -1;
  int error = 0;    // errno when fd is -1
  std::string dir;  // the directory it went to, or was tried in
  // TMPDIR, when it names a directory that does not exist: the file went to
  // /tmp instead.
  std::string missing_dir;
};

// A new, empty file for reading and writing under TMPDIR (/tmp when unset,
// empty or missing) that has no name: nothing is left behind however the
// run ends.
TempFile make_unnamed_temp_file();

// The same under TMPDIR as it is, with no way round a missing one: its
// descriptor, -1 when none can be made.
int unnamed_temp_file();

}  // namespace talvo::host
