#pragma once
#include <memory>
#include <string>

#include "driver/run_state.h"

namespace talvo::listing {

// An area opened ahead of its turn by look_ahead(), its first names with the
// lookup threads. Dropping it waits for those lookups.
class AreaAhead;
struct AreaAheadDone {
  void operator()(AreaAhead* ahead) const;
};
using AreaAheadPtr = std::unique_ptr<AreaAhead, AreaAheadDone>;

// Lists one area: the FILES.BBS at path, its files looked up in dir, under the
// header title (none when empty). Looks each listed file up once and hands the
// area, its entries and its other lines to the run's writers as catalogue
// events; counts what it shows; tells the console. A FILES.BBS that cannot be
// read is told and the area skipped whole. ahead, when given, is this same
// area opened by look_ahead().
void process(driver::RunState& state, std::string path, std::string dir, std::string title,
             AreaAheadPtr ahead = nullptr);

// Opens the area at path and dir (as process() takes them) ahead of its turn
// and hands the names of its first lines to the lookup threads, so that they
// look its files up while the areas before it are written. Says nothing on
// the console. Null where nothing is done ahead: no lookup threads, or a list
// that is not a regular file that opens; process() then does it all in turn.
AreaAheadPtr look_ahead(driver::RunState& state, std::string path, std::string dir);

}  // namespace talvo::listing
