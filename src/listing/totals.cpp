/*
 * Sends the run's grand total to the writers and formats two-digit numbers.
 */
#include "listing/totals.h"

#include "listing/emit.h"

namespace talvo::listing {

std::string nicedate(std::int64_t value) {
  std::int64_t v = value % 100;
  // The remainder keeps the sign of value: -1995 leaves -95, written as 95.
  if (v < 0) v = -v;
  return std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
}

void sumitup(driver::RunState& state) {
  emit(state, Audience::every, [&](CatalogueWriter& w) { w.grand_total(state, state.totalfiles, state.totalsize); });
  state.summedup = true;
}

}  // namespace talvo::listing
