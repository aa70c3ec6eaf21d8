#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

namespace talvo::text {

// The pieces one after the other. Messages are built with it rather than
// with "literal" + std::string(...), in which g++ 12 at -O3 sees a false
// overlap (-Wrestrict).
inline std::string join(std::initializer_list<std::string_view> pieces) {
  std::string out;
  for (std::string_view piece : pieces) out.append(piece);
  return out;
}

}  // namespace talvo::text
