#pragma once
#include <algorithm>
#include <cstddef>
#include <string_view>

#include "listing/settings.h"
#include "host/output.h"

namespace talvo::listing {

// The blanks and hyphens that runs in the listing are cut from, so that no such
// run is longer than 80 characters.
inline constexpr std::string_view spaces =
    "                                                                                ";
inline constexpr std::string_view dashes =
    "--------------------------------------------------------------------------------";
// The characters after which a wrapped description may break.
inline constexpr std::string_view separators = " &-:";

// Writes one entry's description after its fixed columns, laid out in the
// style of state.desc to fit state.width, and ends the entry's last line.
// Continuation lines are indented to start under the first line's text.
// columns: the text is UTF-8 going into a UTF-8 listing, so lengths count
// screen columns and lines are cut between characters; else bytes.
void lay_out_description(const Settings& state, host::Output& target, std::string_view description, bool columns = false);

// The blanks that a continuation line of an entry starts with: as wide as
// the name column and the size and date block, at most 80.
inline std::string_view continuation_indent(const Settings& state) {
  const int indent = std::max(state.namesize + fixed_block_width(state), 0);
  return spaces.substr(0, std::min<std::size_t>(static_cast<std::size_t>(indent), spaces.size()));
}

}  // namespace talvo::listing
