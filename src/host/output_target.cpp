/*
 * Judges a path by its text and by the metadata of its components, opening nothing. The answers
 * hold only for the moment of asking.
 */
#include "host/output_target.h"

#include <sys/stat.h>
#include <unistd.h>

#include "host/dos_names.h"

namespace talvo::host {

bool named_like_an_input(std::string_view path) {
  std::size_t slash = path.rfind('/');
  std::string_view leaf = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return equal_folded(leaf, "FILES.BBS") || equal_folded(leaf, "AREA.DAT");
}

namespace {

bool planted_in(const std::string& dir, const struct stat& link) {
  struct stat d;
  if (stat(dir.empty() ? "." : dir.c_str(), &d) != 0) return false;
  // Both bits are needed: mode 1777 counts as shared, 0755 does not.
  bool shared = (d.st_mode & S_ISVTX) != 0 && (d.st_mode & S_IWOTH) != 0;
  return shared && link.st_uid != d.st_uid && link.st_uid != geteuid();
}

}  // namespace

bool passes_planted_link(const std::string& path) {
  // Every component, the last one included, as it is reached on the way.
  for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    // For /tmp/a/b the prefixes are /tmp, /tmp/a and /tmp/a/b; the last comes from npos, which
    // takes the whole path.
    std::string prefix = path.substr(0, end);
    // A prefix ending in a slash comes from a doubled or trailing one, and lstat would follow a
    // link there.
    if (!prefix.empty() && prefix.back() != '/') {
      struct stat st;
      if (lstat(prefix.c_str(), &st) != 0) return false;
      if (S_ISLNK(st.st_mode)) {
        std::size_t slash = prefix.rfind('/');
        if (planted_in(slash == std::string::npos ? std::string() : prefix.substr(0, slash + 1), st)) return true;
      }
    }
    if (end == std::string::npos) return false;
  }
}

}  // namespace talvo::host
