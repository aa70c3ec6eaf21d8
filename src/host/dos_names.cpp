/*
 * Turns names into host paths by text alone, without asking the file system. map_dos_name swaps a
 * drive prefix for the root that DriveMap holds and flips the backslashes; normalize_path works
 * separately, on a path that is already absolute.
 */
#include "host/dos_names.h"
#include "host/ascii_case.h"

#include <vector>

namespace talvo::host {

namespace {
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
}  // namespace

DriveMap::DriveMap() { roots_.fill("/"); }

bool DriveMap::set(char letter, std::string root) {
  if (!is_letter(letter)) return false;
  roots_[static_cast<std::size_t>(ascii_upper(letter) - 'A')] = std::move(root);
  return true;
}

// letter must be a letter of either case, since it becomes the index unchecked; map_dos_name tests
// it first.
const std::string& DriveMap::root(char letter) const {
  return roots_[static_cast<std::size_t>(ascii_upper(letter) - 'A')];
}

std::string map_dos_name(std::string_view name, const DriveMap& drives) {
  std::string rest;
  std::string out;
  if (name.size() >= 2 && is_letter(name[0]) && name[1] == ':') {
    out = drives.root(name[0]);
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    rest = name.substr(2);
  } else {
    rest = name;
  }
  for (char& c : rest) {
    if (c == '\\') c = '/';
  }
  if (!out.empty()) {
    // The root is each drive's current directory, so C:FILES.BBS sits in it.
    if (out.back() != '/' && (rest.empty() || rest.front() != '/')) out.push_back('/');
    // Keeps a root of "/" from doubling the slash: C:\X gives /X, not //X.
    if (out == "/" && !rest.empty() && rest.front() == '/') out.clear();
  }
  out += rest;
  return out;
}

std::string normalize_path(std::string_view absolute) {
  std::vector<std::string_view> parts;
  std::size_t i = 0;
  while (i < absolute.size()) {
    std::size_t j = absolute.find('/', i);
    if (j == std::string_view::npos) j = absolute.size();
    std::string_view part = absolute.substr(i, j - i);
    if (part == "..") {
      // A ".." at the top has nothing to drop, so /../a gives /a.
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (std::string_view part : parts) {
    out += '/';
    out += part;
  }
  // A path ending in a dot step names a directory, so /a/b/.. gives /a/ with its slash.
  bool dir = !absolute.empty() && (absolute.back() == '/' || absolute.ends_with("/.") ||
                                   absolute.ends_with("/..") || absolute == "." || absolute == "..");
  if (out.empty() || dir) out += '/';
  return out;
}

}  // namespace talvo::host
