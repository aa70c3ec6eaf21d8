/*
 * Puts stat's answer about a path into the C library's words.
 */
#include "host/directory_problem.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace talvo::host {

std::string directory_problem(const std::string& path) {
  // stat would stop at the NUL and judge a shorter path.
  if (path.find('\0') != std::string::npos) return std::strerror(EINVAL);
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return std::strerror(ENOTDIR);
  return {};
}

}  // namespace talvo::host
