/*
 * Asks the system about a path without creating or opening anything. creation_problem judges the
 * file itself when it is there, otherwise its directory; file_identity gives the pair that
 * compares equal across links.
 */
#include "host/file_checks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/paths.h"

namespace talvo::host {

std::string creation_problem(const std::string& path, bool& exists) {
  exists = false;
  if (path.find('\0') != std::string::npos) return "the name holds a NUL byte";
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    exists = true;
    if (S_ISDIR(st.st_mode)) return "it is a directory";
    if (access(path.c_str(), W_OK) != 0) return std::string("the file may not be written: ") + std::strerror(errno);
    return {};
  }
  std::string dir = directory_name(path);
  if (stat(dir.c_str(), &st) != 0) return "its directory " + dir + " does not exist";
  if (!S_ISDIR(st.st_mode)) return dir + " is not a directory";
  // A new entry needs both write and search permission on the directory.
  if (access(dir.c_str(), W_OK | X_OK) != 0) {
    return "its directory " + dir + " may not be written: " + std::strerror(errno);
  }
  return {};
}

std::optional<FileId> file_identity(const std::string& path) {
  struct stat st;
  // No identity comes back for a missing file, so callers must handle the empty result.
  if (path.find('\0') != std::string::npos || stat(path.c_str(), &st) != 0) return std::nullopt;
  return file_id(st);
}

}  // namespace talvo::host
