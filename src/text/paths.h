#pragma once
#include <string_view>

namespace talvo::text {

// The directory part of a path: up to and including its last '/'; empty
// when it has none.
inline std::string_view directory_part(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

}  // namespace talvo::text
