#pragma once
#include <string>
#include <vector>

namespace talvo::testing {

// Each entry's <title> in an Atom feed as TALVO writes it, in order.
inline std::vector<std::string> atom_entry_titles(const std::string& feed) {
  std::vector<std::string> found;
  const std::string open = "<entry>\n    <id>";
  for (std::size_t at = feed.find(open); at != std::string::npos; at = feed.find(open, at + 1)) {
    const std::size_t begin = feed.find("<title type=\"text\">", at) + 19;
    found.push_back(feed.substr(begin, feed.find("</title>", begin) - begin));
  }
  return found;
}

}  // namespace talvo::testing
