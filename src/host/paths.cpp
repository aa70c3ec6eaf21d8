/*
 * Cuts at the last slash by text alone, nothing looked up on disk: "a/b/" gives "a/b/" in one
 * form, "a/b" in the other.
 */
#include "host/paths.h"

namespace talvo::host {

std::string_view directory_part(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

std::string directory_name(std::string_view path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  return std::string(slash == 0 ? path.substr(0, 1) : path.substr(0, slash));
}

}  // namespace talvo::host
