/*
 * Remembers regular files by identity; a descriptor that fstat cannot describe adds nothing to the
 * set.
 */
#include "host/input_files.h"

namespace talvo::host {

void InputFiles::record(int fd) {
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) ids_.insert(file_id(st));
}

bool InputFiles::holds(const struct stat& st) const {
  return S_ISREG(st.st_mode) && ids_.count(file_id(st)) != 0;
}

}  // namespace talvo::host
