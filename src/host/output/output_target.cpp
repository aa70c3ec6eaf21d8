/*
 * Judges a path by its spelling alone, looking only past the last slash.
 */
#include "host/output/output_target.h"

#include "host/ascii_case.h"

namespace talvo::host {

bool named_like_an_input(std::string_view path) {
  std::size_t slash = path.rfind('/');
  // "out/" leaves an empty leaf, matching neither name.
  std::string_view leaf = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return equal_folded(leaf, "FILES.BBS") || equal_folded(leaf, "AREA.DAT");
}

}  // namespace talvo::host
