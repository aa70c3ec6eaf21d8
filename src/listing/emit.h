#pragma once
#include <memory>

#include "driver/run_state.h"
#include "listing/catalogue.h"

namespace talvo::listing {

// Who takes an event. A new-files selection leaves the files it does not show
// out of every output but the exception report, which lists every missing
// file whatever its area shows.
enum class Audience {
  every,        // the listing, the report and the extra outputs
  report_only,  // the exception report alone
  shown,        // every writer but the report
};

// Hands an event (a call on a CatalogueWriter) to its writers, in the order
// the text has always been written: the listing, the report, then the extra
// outputs of the run.
template <class Event>
void emit(driver::RunState& state, Audience to, const Event& event) {
  if (to != Audience::report_only) event(static_cast<CatalogueWriter&>(state.listingwriter));
  if (to != Audience::shown) event(static_cast<CatalogueWriter&>(state.reportwriter));
  if (to == Audience::report_only) return;
  for (const std::unique_ptr<CatalogueWriter>& writer : state.outputs) event(*writer);
}

}  // namespace talvo::listing
