#pragma once
#include <cstdint>
#include <string>

namespace talvo::testing {

// One listing line of a file with a short name: found (size and date), or
// offline when size is negative.
inline std::string entry_line(const std::string& name, std::int64_t size, const std::string& date,
                              const std::string& description) {
  if (size < 0) return name + std::string(23 - name.size(), ' ') + "Offline  " + description + "\r\n";
  std::string number = std::to_string(size);
  return name + std::string(21 - name.size() - number.size(), ' ') + number + " " + date + "  " + description + "\r\n";
}

}  // namespace talvo::testing
