#include "areas/privileges.h"

#include <string>

#include "host/ascii_case.h"
#include "text/helpers.h"

namespace talvo::areas {

std::uint16_t privilege_level(std::string_view name) {
  const std::string u = host::ascii_upper(name);
  // TWIT's own entry is never compared: it is what every other name gets.
  for (int level = highest_privilege; level > lowest_privilege; --level) {
    std::string_view entry = privilege_names[static_cast<std::size_t>(level - lowest_privilege)];
    if (entry.substr(0, u.size()) == u) return static_cast<std::uint16_t>(level);
  }
  return static_cast<std::uint16_t>(lowest_privilege);
}

}  // namespace talvo::areas
