#include "areas/maxaccess.h"

#include <string>

#include "text/helpers.h"

namespace talvo::areas {

std::uint16_t accessindex(std::string_view name) {
  const std::string u = text::uppers(name);
  // TWIT's own entry is never compared: it is what every other name gets.
  for (int level = accessmax; level > accessmin; --level) {
    std::string_view entry = accessref[static_cast<std::size_t>(level - accessmin)];
    if (entry.substr(0, u.size()) == u) return static_cast<std::uint16_t>(level);
  }
  return static_cast<std::uint16_t>(accessmin);
}

}  // namespace talvo::areas
