#include "listing/totals.h"

namespace talvo::listing {

std::string nicedate(std::int64_t value) {
  std::int64_t v = value % 100;
  if (v < 0) v = -v;
  return std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
}

void sumitup(driver::RunState& state) {
  host::Output& out = *state.outputfile;
  out.line("");
  out.line("Grand total of " + std::to_string(state.totalfiles) + " files in " + std::to_string(state.totalsize) +
           " bytes");
  out.line("");
  state.summedup = true;
}

}  // namespace talvo::listing
