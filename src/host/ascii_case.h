#pragma once
#include <string>
#include <string_view>

// ASCII case: a to z and A to Z, and no other byte. Names of DOS files, code
// page names and keywords fold so; bytes beyond ASCII keep their case.
namespace talvo::host {

inline char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c; }

inline char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

// A copy with a to z turned into A to Z.
inline std::string ascii_upper(std::string_view s) {
  std::string upper(s);
  for (char& c : upper) c = ascii_upper(c);
  return upper;
}

// True when a and b are equal with a to z and A to Z taken as the same.
inline bool equal_folded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a == b) return true;  // most names are written as they are on disk
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  }
  return true;
}

}  // namespace talvo::host
