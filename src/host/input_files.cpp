#include "host/input_files.h"

namespace talvo::host {

void InputFiles::record(int fd) {
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) ids_.emplace(st.st_dev, st.st_ino);
}

bool InputFiles::holds(const struct stat& st) const {
  return S_ISREG(st.st_mode) && ids_.count({st.st_dev, st.st_ino}) != 0;
}

}  // namespace talvo::host
